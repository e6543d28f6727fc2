/*
 * Provides a headless X session for tests. VirtualDisplay starts Xvfb and learns which display it
 * picked. VirtualWindowManager starts openbox there in a private home and waits until it frames
 * and shows a window. DisplayVariables lists the environment entries a program under test gets.
 * DisplayClient opens its own connection to find windows by title or owning process, read their
 * geometry and pixels, and fake keys and clicks through XTest. When a program is missing or a step
 * fails, each constructor leaves its object without a name, a running flag or a connection, and
 * each destructor ends the child it started.
 */
#include "support/virtual_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/hang_guard.h"

namespace {

// The program on PATH, or empty.
std::string findProgram(const char* name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    // Each ':'-separated folder is tried in PATH's order, and the first executable match wins; an
    // unset or empty PATH finds nothing.
    for (size_t at = 0; at < folders.size();) {
        size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(at, end - at) + "/" + name;
        at = end + 1;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Ends a program this support started and waits for it, so no zombie is left.
void endProgram(pid_t pid) {
    // A pid of 0 or below names no child; kill on 0 or -1 would instead signal a whole process
    // group.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
    const std::string server = findProgram("Xvfb");
    int ready[2];
    // Without Xvfb or the pipe, name_ is never set.
    if (server.empty() || pipe2(ready, O_CLOEXEC) != 0) return;
    // The server picks a free display itself and writes its number on the pipe once it listens.
    std::vector<std::string> words = {server,
                                      "-displayfd",
                                      std::to_string(ready[1]),
                                      "-nolisten",
                                      "tcp",
                                      "-screen",
                                      "0",
                                      std::to_string(width) + "x" + std::to_string(height) + "x24"};
    // argv points into words, so words must outlive the execv below.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    server_ = fork();
    if (server_ == 0) {
        // The pipe was made close-on-exec; only the write end is cleared in the child, so Xvfb
        // keeps the descriptor it was told about with -displayfd.
        fcntl(ready[1], F_SETFD, 0);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execv(argv[0], argv.data());
        // _exit rather than exit, so the forked child runs none of the parent's atexit handlers
        // and flushes none of its stdio buffers.
        _exit(127);
    }
    // Closing the parent's write end means a server that exits before writing leaves the pipe at
    // end of file; read then returns 0 and the loop ends.
    close(ready[1]);
    std::string number;
    HangGuard guard(std::chrono::seconds(20));
    // Reads one byte at a time up to the newline, polling in 100 ms steps within the guard's 20
    // seconds; a failed fork skips the loop. For example, bytes '9', '9', '\n' give name_ ":99".
    while (server_ > 0 && guard.Waiting()) {
        pollfd wait{ready[0], POLLIN, 0};
        if (poll(&wait, 1, 100) <= 0) continue;
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    // On a timeout or early exit, number is empty and name_ stays unset, while the destructor
    // still ends any child.
    if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    endProgram(server_);
}

std::string OpenGlDriver() {
    // Returns the swrast_dri.so in the dri folder beside Mesa's GLX library. It returns empty when
    // that library, its symbol or the driver file is missing.
    void* glx = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!glx) return {};
    std::string driver;
    Dl_info where{};
    // dladdr on one of the library's symbols yields the path it was actually loaded from, which
    // the dlopen handle does not expose.
    if (void* entry = dlsym(glx, "__glx_Main"); entry && dladdr(entry, &where) && where.dli_fname) {
        const std::string library = where.dli_fname;
        driver = library.substr(0, library.rfind('/') + 1) + "dri/swrast_dri.so";
        if (access(driver.c_str(), R_OK) != 0) driver.clear();
    }
    dlclose(glx);
    return driver;
}

std::vector<std::string> DisplayVariables(const std::string& display, DisplayRenderer renderer) {
    // Bare names sit beside NAME=value entries; the renderer decides which of the SDL variables
    // below carry a value.
    std::vector<std::string> variables = {"DISPLAY=" + display, "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"};
    if (renderer == DisplayRenderer::Software) {
        // Without the second, SDL would show the software renderer's frames through OpenGL.
        variables.insert(variables.end(), {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"});
        return variables;
    }
    // Any renderer other than OpenGL here leaves SDL_RENDER_DRIVER as a bare name.
    variables.push_back(renderer == DisplayRenderer::OpenGL ? "SDL_RENDER_DRIVER=opengl" : "SDL_RENDER_DRIVER");
    variables.push_back("SDL_FRAMEBUFFER_ACCELERATION");
    const std::string driver = OpenGlDriver();
    if (!driver.empty()) {
        // A sanitizer's runtime must come first of what a program loads.
        std::string preload = driver;
        Dl_info runtime{};
        // __asan_init resolves only when AddressSanitizer is linked in. The path of the object
        // defining it then goes first, joined to the driver by ':'.
        if (void* init = dlsym(RTLD_DEFAULT, "__asan_init"); init && dladdr(init, &runtime) && runtime.dli_fname)
            preload = std::string(runtime.dli_fname) + ":" + driver;
        variables.push_back("LD_PRELOAD=" + preload);
    }
    return variables;
}

namespace {

Display* asDisplay(void* display) {
    return static_cast<Display*>(display);
}

// A window manager says it runs by naming its window on the root window.
bool windowManagerRuns(Display* display) {
    // The root's _NET_SUPPORTING_WM_CHECK is read as one WINDOW item; if the property is absent,
    // of another type or empty, no manager is running.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       data && count == 1;
    if (data) XFree(data);
    return named;
}

// The manager has put a window of ours in its frame and shown it. It names
// itself on the root window before its loop runs, and a window mapped in
// between can be left unmapped for good (SDL then waits for it for ever):
// a request not met in a few seconds is made again.
bool windowManagerShowsWindows(Display* display, HangGuard& guard) {
    const Window root = DefaultRootWindow(display);
    // A 1x1 probe window: a parent other than the root later means the manager has reparented it
    // into a frame.
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    bool shown = false;
    while (!shown && guard.Waiting()) {
        // Each round maps the probe, then polls for up to 3 seconds in 20 ms steps; every wait is
        // also bounded by the caller's guard.
        XMapWindow(display, probe);
        XSync(display, False);
        const auto asked = std::chrono::steady_clock::now();
        while (!shown && guard.Waiting() &&
               std::chrono::steady_clock::now() - asked < std::chrono::seconds(3)) {
            Window rootOfProbe = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            XWindowAttributes attributes;
            // Shown needs both a parent other than the root (framed) and IsViewable (mapped, with
            // every ancestor mapped).
            shown = XQueryTree(display, probe, &rootOfProbe, &parent, &children, &count) && parent != root &&
                    XGetWindowAttributes(display, probe, &attributes) && attributes.map_state == IsViewable;
            if (children) XFree(children);
            if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!shown) {
            // Unmapping first lets the next XMapWindow send the manager a fresh map request;
            // mapping an already mapped window sends none.
            XUnmapWindow(display, probe);
            XSync(display, False);
        }
    }
    // The probe is destroyed whether shown or not, so no stray window stays on the display.
    XDestroyWindow(display, probe);
    XSync(display, False);
    return shown;
}

}  // namespace

VirtualWindowManager::VirtualWindowManager(const std::string& display) {
    const std::string manager = findProgram("openbox");
    if (display.empty() || manager.empty()) return;
    // Made before the fork: the child of a process with threads only execs.
    std::vector<std::string> variables = {
        "DISPLAY=" + display, "HOME=" + home_.Path(), "XDG_CONFIG_HOME=" + home_ / "config",
        "XDG_CACHE_HOME=" + home_ / "cache", "XDG_DATA_HOME=" + home_ / "data"};
    // Every other variable of this process is passed on; DISPLAY, HOME and anything starting with
    // XDG_ are replaced by the entries above.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // An entry without '=' counts wholly as its name, since find's npos makes substr copy to
        // the end.
        const std::string name = text.substr(0, text.find('='));
        if (name != "DISPLAY" && name != "HOME" && name.rfind("XDG_", 0) != 0) variables.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    // O_CLOEXEC keeps this descriptor from staying open in openbox, while the dup2 copies on 1 and
    // 2 do not carry the flag.
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    manager_ = fork();
    if (manager_ == 0) {
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        char* argv[] = {const_cast<char*>(manager.c_str()), nullptr};
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    // If open failed, quiet is -1, the child's dup2 calls fail, and openbox writes to this
    // process's streams.
    if (quiet >= 0) close(quiet);
    if (manager_ < 0) return;
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return;
    HangGuard guard(std::chrono::seconds(20));
    bool named = false;
    // One 20-second guard bounds both this polling and the window check that follows.
    while (!named && guard.Waiting()) {
        named = windowManagerRuns(x);
        if (!named) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // running_ is true only if openbox named itself and framed and showed the probe. The
    // destructor ends the process either way.
    running_ = named && windowManagerShowsWindows(x, guard);
    XCloseDisplay(x);
}

VirtualWindowManager::~VirtualWindowManager() {
    endProgram(manager_);
}

namespace {

std::string titleOf(Display* display, Window window) {
    // Prefers the UTF-8 _NET_WM_NAME, read up to 1024 32-bit units; otherwise it falls back to
    // WM_NAME through XFetchName, giving empty when neither is set.
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Assigning by count keeps the name's exact byte length, including any embedded zero byte.
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return title;
    }
    char* plain = nullptr;
    if (XFetchName(display, window, &plain) && plain) {
        title = plain;
        XFree(plain);
    }
    return title;
}

// Searches depth first: each child's title is checked before its own subtree, children are taken
// bottom to top in stacking order, and the first match wins. An empty title matches the first
// untitled window.
bool findIn(Display* display, Window parent, const std::string& title, Window* found) {
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count)) return false;
    bool hit = false;
    for (unsigned int i = 0; i < count && !hit; ++i) {
        if (titleOf(display, children[i]) == title) {
            *found = children[i];
            hit = true;
        } else {
            hit = findIn(display, children[i], title, found);
        }
    }
    if (children) XFree(children);
    return hit;
}

// Windows come and go while a test looks at them (a box closes as it is
// answered): a request about one that has gone fails, and Xlib's own handler
// would end the test program for it.
int ignoreError(Display*, XErrorEvent*) {
    // Returning 0 lets the failed request show up only as its call's failed return value.
    return 0;
}

}  // namespace

DisplayClient::DisplayClient(const std::string& name) {
    // The handler covers every connection in the process. An empty name leaves display_ null, and
    // each public method then returns nothing or does nothing.
    XSetErrorHandler(ignoreError);
    display_ = name.empty() ? nullptr : XOpenDisplay(name.c_str());
}

DisplayClient::~DisplayClient() {
    if (display_) XCloseDisplay(asDisplay(display_));
}

// Fills in the window's own size and its position relative to the root. It then climbs to the
// root's child to report the frame's rectangle; a window gone along the way gives nullopt.
std::optional<DisplayWindow> DisplayClient::describe(unsigned long window) {
    Display* display = asDisplay(display_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
    DisplayWindow out;
    out.id = window;
    out.width = attributes.width;
    out.height = attributes.height;
    out.viewable = attributes.map_state == IsViewable;
    out.title = titleOf(display, window);
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &out.left, &out.top, &child);
    // The outer window is the one the root holds: the frame, or the window itself.
    Window outer = window;
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, outer, &root, &parent, &children, &count)) return std::nullopt;
        if (children) XFree(children);
        // A parent of 0 only happens for the root itself, so starting at the root stops here at
        // once.
        if (parent == root || parent == 0) break;
        outer = parent;
    }
    XWindowAttributes frame;
    if (!XGetWindowAttributes(display, outer, &frame)) return std::nullopt;
    out.outerLeft = frame.x;
    out.outerTop = frame.y;
    // The border counts on both sides: a 100x80 frame with border 1 reports 102x82.
    out.outerWidth = frame.width + 2 * frame.border_width;
    out.outerHeight = frame.height + 2 * frame.border_width;
    return out;
}

std::optional<DisplayWindow> DisplayClient::FindWindow(const std::string& title) {
    Display* display = asDisplay(display_);
    if (!display) return std::nullopt;
    Window window = 0;
    if (!findIn(display, DefaultRootWindow(display), title, &window)) return std::nullopt;
    return describe(window);
}

namespace {

// The shown window beneath the parent whose _NET_WM_PID is the process.
bool findShownOf(Display* display, Window parent, pid_t process, Window* found) {
    // Uses findIn's order, but a match needs a single 32-bit CARDINAL _NET_WM_PID equal to the
    // process, on a viewable window; a hidden window of the process is passed over, and its
    // children are still searched.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count)) return false;
    bool hit = false;
    for (unsigned int i = 0; i < count && !hit; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XWindowAttributes attributes;
        // Xlib hands back format-32 data as an array of long, hence the unsigned long read rather
        // than a 32-bit one.
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data && items == 1 && format == 32 &&
            static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == process &&
            XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
            *found = children[i];
            hit = true;
        }
        if (data) XFree(data);
        if (!hit) hit = findShownOf(display, children[i], process, found);
    }
    if (children) XFree(children);
    return hit;
}

}  // namespace

std::optional<DisplayWindow> DisplayClient::FindWindowOf(pid_t process) {
    Display* display = asDisplay(display_);
    if (!display) return std::nullopt;
    Window window = 0;
    if (!findShownOf(display, DefaultRootWindow(display), process, &window)) return std::nullopt;
    return describe(window);
}

std::vector<uint32_t> DisplayClient::Capture(const DisplayWindow& window) {
    std::vector<uint32_t> pixels;
    Display* display = asDisplay(display_);
    if (!display || window.width <= 0 || window.height <= 0) return pixels;
    // On VirtualDisplay's 24-bit screen, the low 24 bits of each pixel read back as 0xRRGGBB.
    XImage* image = XGetImage(display, window.id, 0, 0, static_cast<unsigned>(window.width),
                              static_cast<unsigned>(window.height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.reserve(static_cast<size_t>(window.width) * window.height);
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x)
            pixels.push_back(0xFF000000u | (static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu));
    XDestroyImage(image);
    return pixels;
}

void DisplayClient::PressKey(const char* name, bool shift) {
    Display* display = asDisplay(display_);
    if (!display) return;
    // name is an X keysym name; an unknown one gives NoSymbol and keycode 0.
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(name));
    const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
    // Shift goes down before the key and up after it, so the key event carries the Shift modifier.
    if (shift) XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
    XSync(display, False);
    // A key pressed again in the same moment it was let go reads as the key held down.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void DisplayClient::SetKey(const char* name, bool down) {
    Display* display = asDisplay(display_);
    if (!display) return;
    // A key held on the server would repeat, and a repeat can read as the key let go and pressed
    // again: one press is one press.
    XAutoRepeatOff(display);
    // Auto-repeat stays off for the whole server after this. No pause follows, and the key keeps
    // the given state until the next SetKey.
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XStringToKeysym(name)), down ? True : False,
                      CurrentTime);
    XSync(display, False);
}

void DisplayClient::Click(int x, int y) {
    Display* display = asDisplay(display_);
    if (!display) return;
    // Screen -1 means the pointer's current screen; the pointer moves to root coordinates x, y,
    // then button 1 is pressed and released there.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}
