#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/audio/sound_mixer.h"
#include "platform/backend/backend.h"
#include "platform/input/text_input.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/window/win.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build's leak check: libdbus, which SDL's video brings up
// whether or not a display opens, keeps an allocation of its own to the end
// of the process, SDL_Quit or not.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
// What a program says on standard error stays its own.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

namespace platform::detail {
namespace {

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
int g_textureWidth = 0;
int g_textureHeight = 0;
bool g_textureBilinear = false;
bool g_focused = true;
bool g_minimized = false;
bool g_displayProbe = false;
// Maximised by the engine: the window fills its display's usable area without
// a frame, placed there by us, so it does so with or without a window manager.
bool g_maximized = false;
int g_restoreX = 0, g_restoreY = 0;  // where the window was before it filled the area
WindowHome g_home;
// In full screen the window also covers its display by itself, without a
// frame: back in a window it gets its frame, size and place again.
bool g_coveringDisplay = false;
// Whether a window manager draws a frame around the window: -1 not yet known.
int g_managerFrames = -1;

// The editing keys of a focused text-input field.
void editTextField(SDL_Keycode key) {
    if (!TextInput_HasFocus()) return;
    switch (key) {
        case SDLK_BACKSPACE:
            TextInput_Key(TextInputKey::Backspace);
            break;
        case SDLK_DELETE:
            TextInput_Key(TextInputKey::Delete);
            break;
        case SDLK_LEFT:
            TextInput_Key(TextInputKey::Left);
            break;
        case SDLK_RIGHT:
            TextInput_Key(TextInputKey::Right);
            break;
        case SDLK_HOME:
            TextInput_Key(TextInputKey::Home);
            break;
        case SDLK_END:
            TextInput_Key(TextInputKey::End);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            TextInput_Key(TextInputKey::Enter);
            break;
        case SDLK_ESCAPE:
            TextInput_Key(TextInputKey::Escape);
            break;
        default:
            break;
    }
}

void updateMouse(int windowX, int windowY) {
    // The renderer's logical size maps window pixels back to frame pixels.
    float fx = 0, fy = 0;
    SDL_RenderWindowToLogical(g_renderer, windowX, windowY, &fx, &fy);
    Input().mouseX = static_cast<int>(fx);
    Input().mouseY = static_cast<int>(fy);
}

struct AuxNative {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
};

AuxNative* nativeOf(AuxWindowRecord& w) {
    return static_cast<AuxNative*>(w.native);
}

intptr_t auxOf(Uint32 windowId) {
    for (auto& w : AuxWindows()) {
        AuxNative* n = nativeOf(*w);
        if (n && SDL_GetWindowID(n->window) == windowId) return w->id;
    }
    return 0;
}

// Events of a second window go to its queue; true when the event was one.
bool routeAuxEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: {
            intptr_t id = auxOf(e.window.windowID);
            if (!id) return false;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) QueueAuxEvent(id, AuxWindowEvent::Close, 0, 0);
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                QueueAuxEvent(id, AuxWindowEvent::Resized, e.window.data1, e.window.data2);
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) QueueAuxEvent(id, AuxWindowEvent::Exposed, 0, 0);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN: {
            intptr_t id = auxOf(e.button.windowID);
            if (!id) return false;
            if (e.button.button == SDL_BUTTON_LEFT)
                QueueAuxEvent(id, AuxWindowEvent::LeftClick, e.button.x, e.button.y);
            return true;
        }
        case SDL_MOUSEBUTTONUP:
            return auxOf(e.button.windowID) != 0;
        case SDL_MOUSEMOTION:
            return auxOf(e.motion.windowID) != 0;
        case SDL_MOUSEWHEEL: {
            intptr_t id = auxOf(e.wheel.windowID);
            if (!id) return false;
            int sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            QueueAuxEvent(id, AuxWindowEvent::Wheel, sign * e.wheel.x, sign * e.wheel.y);
            return true;
        }
        default:
            return false;
    }
}

bool hasFrame() {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(g_window, &top, &left, &bottom, &right) != 0) return false;
    return top != 0 || left != 0 || bottom != 0 || right != 0;
}

// Takes the frame off the window or gives it back. A window manager does so in
// its own time, and SDL places a window by the corner of its frame as it last
// heard of it: a window placed before the news came would land off by the
// frame (its title bar above the screen, or a title bar lower after each
// return). So the news is awaited, for a moment at most. Where no window
// manager frames windows, there is none to wait for; whether one does is
// learnt from the frame the window had, or failing that from a first wait.
void setFramed(bool framed) {
    const bool before = hasFrame();
    if (before) g_managerFrames = 1;
    SDL_SetWindowBordered(g_window, framed ? SDL_TRUE : SDL_FALSE);
    if (framed ? (before || g_managerFrames == 0) : !before) return;
    const Uint64 end = SDL_GetTicks64() + (g_managerFrames == 1 ? 500 : 100);
    for (;;) {
        SDL_PumpEvents();
        if (hasFrame() == framed) {
            if (framed) g_managerFrames = 1;
            return;
        }
        if (SDL_GetTicks64() >= end) break;
        SDL_Delay(2);
    }
    if (framed && g_managerFrames == -1) g_managerFrames = 0;
}

void windowSize(int* w, int* h) {
    const WindowSettings& s = Window();
    *w = std::max(1, static_cast<int>(s.screenWidth * s.windowScale + 0.5));
    *h = std::max(1, static_cast<int>(s.screenHeight * s.windowScale + 0.5));
}

// The usable area of the display the window is on.
bool usableArea(SDL_Rect* area) {
    const int display = SDL_GetWindowDisplayIndex(g_window);
    return display >= 0 && SDL_GetDisplayUsableBounds(display, area) == 0 && area->w > 0 && area->h > 0;
}

void fillUsableArea() {
    SDL_Rect area;
    if (!usableArea(&area)) return;
    SDL_SetWindowPosition(g_window, area.x, area.y);
    SDL_SetWindowSize(g_window, area.w, area.h);
}

// Full screen is asked of the window manager, which makes the window cover its
// display; where none runs (a bare X server) nobody does, and the window would
// keep its place and size in a window while its frame is drawn for the whole
// display, cut off. So the window is first made to cover the display by
// itself, without a frame; the mode switch of native full screen then leaves
// the display's top-left corner where it was. The native mode is the one
// nearest the window's size in a window, as it was before the window grew.
void enterFullScreen() {
    const WindowSettings& s = Window();
    const Uint32 mode = s.fullScreenNative ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if ((SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(g_window, mode);
        return;
    }
    const int display = SDL_GetWindowDisplayIndex(g_window);
    SDL_Rect bounds;
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
        if (s.fullScreenNative) {
            SDL_DisplayMode wanted{}, nearest{};
            windowSize(&wanted.w, &wanted.h);
            if (SDL_GetClosestDisplayMode(display, &wanted, &nearest))
                SDL_SetWindowDisplayMode(g_window, &nearest);
        }
        setFramed(false);
        SDL_SetWindowPosition(g_window, bounds.x, bounds.y);
        SDL_SetWindowSize(g_window, bounds.w, bounds.h);
        g_coveringDisplay = true;
    }
    SDL_SetWindowFullscreen(g_window, mode);
}

// A window that grew or shrank is placed about its home (the middle of its display where it opened
// centred), on its display: it is moved back onto it, and back towards where it stood when it
// shrinks again. placeAnyway places it even where SDL believes it stands there already (a window
// manager may have put it elsewhere without SDL hearing of it yet).
void keepOnDisplay(bool placeAnyway = false) {
    SDL_Rect area;
    MonitorRect window, frame;
    if (!usableArea(&area) || !Sdl_GetMainWindowRect(&window)) return;
    if (SDL_GetWindowBordersSize(g_window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        frame = MonitorRect{};
    // Of the size asked for: a window manager may not have made it yet, and a size a pixel off
    // (the steps of F4 pass through one) would centre the window a pixel off.
    int width = 0, height = 0;
    windowSize(&width, &height);
    window.right = window.left + frame.left + width + frame.right;
    window.bottom = window.top + frame.top + height + frame.bottom;
    const MonitorRect kept = PlaceNearHome(g_home, window, {area.x, area.y, area.x + area.w, area.y + area.h},
                                           Window().windowX < 0 && Window().windowY < 0, frame);
    if (!placeAnyway && kept.left == window.left && kept.top == window.top) return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(g_window, &x, &y);
    SDL_SetWindowPosition(g_window, x + kept.left - window.left, y + kept.top - window.top);
}

// An OpenGL renderer whose driver draws on the processor (a virtual machine, a
// virtual X server, no GPU driver). A renderer that the user chose through
// SDL_RENDER_DRIVER is kept whatever it is.
bool rasterizesInSoftware(SDL_Renderer* renderer) {
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const std::string text(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (text.find(soft) != std::string::npos) return true;
    return false;
}

// The window's renderer: SDL's first choice, unless that is OpenGL drawn on the
// processor, whose scaling of one frame image costs a large share of a core and
// a thread pool besides; SDL's own software renderer does the same for little.
SDL_Renderer* createRenderer(SDL_Window* window, Uint32 flags) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (renderer && rasterizesInSoftware(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        // The window surface that the software renderer draws into would itself be shown through
        // OpenGL; the display server's own image transfer is the cheap path here.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    return renderer ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// SDL's video on a display. Without SDL_VIDEODRIVER, SDL would fall back to
// a driver without one (offscreen) when no display opens, and a game or a
// box would go on unseen: only the drivers that show something are tried,
// and Wayland only where a compositor can be reached (without a runtime
// folder its library says so on standard error).
bool initVideoOnDisplay(Uint32 subsystems) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!asked || !*asked) {
        const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        const bool waylandReachable = (runtime && *runtime) || (wayland && wayland[0] == '/');
        std::string drivers;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const std::string name = SDL_GetVideoDriver(i);
            if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
            if (name == "wayland" && !waylandReachable) continue;
            drivers += (drivers.empty() ? "" : ",") + name;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    return SDL_InitSubSystem(subsystems) == 0;
}

}  // namespace

bool Sdl_OpenDisplayProbe() {
    if (g_displayProbe) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    g_displayProbe = initVideoOnDisplay(SDL_INIT_VIDEO);
    return g_displayProbe;
}

void Sdl_CloseDisplayProbe() {
    if (g_displayProbe) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_displayProbe = false;
}

bool Sdl_Start(bool* displayMissing) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    *displayMissing = false;
    if (!initVideoOnDisplay(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
        *displayMissing = true;
        return false;
    }
    const WindowSettings& s = Window();
    int w, h;
    windowSize(&w, &h);
    int display = std::clamp(s.monitor, 0, std::max(0, SDL_GetNumVideoDisplays() - 1));
    // Made hidden, so that a window for full screen shows first covering its display.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (s.userResize) flags |= SDL_WINDOW_RESIZABLE;
    int x = s.windowX >= 0 ? s.windowX : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    int y = s.windowY >= 0 ? s.windowY : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    g_coveringDisplay = false;
    g_window = SDL_CreateWindow(s.title.c_str(), x, y, w, h, flags);
    if (!g_window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    g_renderer = createRenderer(g_window, SDL_RENDERER_PRESENTVSYNC);
    if (!g_renderer) {
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_RenderSetLogicalSize(g_renderer, s.screenWidth, s.screenHeight);
    if (!s.windowed) enterFullScreen();
    SDL_ShowWindow(g_window);
    SDL_ShowCursor(s.cursorShown ? SDL_ENABLE : SDL_DISABLE);
    g_focused = true;
    g_minimized = false;
    g_maximized = false;
    g_home = WindowHome{};
    g_managerFrames = -1;
    Sdl_StartPads();
    return true;
}

void Sdl_Stop() {
    Sdl_StopPads();
    if (g_texture) SDL_DestroyTexture(g_texture);
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    if (g_window) SDL_DestroyWindow(g_window);
    g_texture = nullptr;
    g_renderer = nullptr;
    g_window = nullptr;
    g_textureWidth = g_textureHeight = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Sdl_Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (Sdl_HandleDeviceEvent(e)) continue;
        if (routeAuxEvent(e)) continue;
        switch (e.type) {
            case SDL_QUIT:
                Backend_RequestClose();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != SDL_GetWindowID(g_window)) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        Backend_RequestClose();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        Win_CallMessageHook(WindowMessage::FocusGained);
                        g_focused = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        Win_CallMessageHook(WindowMessage::FocusLost);
                        g_focused = false;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        Win_CallMessageHook(WindowMessage::Minimize);
                        g_minimized = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        Win_CallMessageHook(WindowMessage::Restore);
                        g_minimized = false;
                        g_maximized = false;
                        break;
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        Win_CallMessageHook(WindowMessage::Maximize);
                        g_minimized = false;
                        g_maximized = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.windowID != SDL_GetWindowID(g_window)) break;
                int code = ScanCodeFromSdl(e.key.keysym.scancode);
                if (code > 0) Input().keys[code] = e.type == SDL_KEYDOWN ? 1 : 0;
                if (e.type == SDL_KEYDOWN) editTextField(e.key.keysym.sym);
                break;
            }
            case SDL_TEXTINPUT:
                if (e.text.windowID == SDL_GetWindowID(g_window)) TextInput_Type(e.text.text);
                break;
            case SDL_TEXTEDITING:
                if (e.edit.windowID == SDL_GetWindowID(g_window)) TextInput_Compose(e.edit.text);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.windowID == SDL_GetWindowID(g_window)) updateMouse(e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.windowID != SDL_GetWindowID(g_window)) break;
                int bit = e.button.button == SDL_BUTTON_LEFT     ? 1
                          : e.button.button == SDL_BUTTON_RIGHT  ? 2
                          : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                                 : 0;
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    Input().mouseButtons |= bit;
                else
                    Input().mouseButtons &= ~bit;
                updateMouse(e.button.x, e.button.y);
                break;
            }
            case SDL_MOUSEWHEEL:
                Input().wheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                break;
            default:
                break;
        }
    }
    // Keys held while focus leaves would otherwise stay down.
    if (!g_focused) std::memset(Input().keys, 0, sizeof Input().keys);
    Sdl_RefreshPad();
    // A window manager frames the window once it shows, around where SDL
    // centred it: the window that opened centred stands centred again with
    // its frame, as F4 and F11 will place it.
    if (g_managerFrames == -1 && g_window && hasFrame()) {
        g_managerFrames = 1;
        if (Window().windowed && !g_maximized && !g_coveringDisplay && (!g_home.known || g_home.centred)) {
            g_home = WindowHome{};
            keepOnDisplay(true);
        }
    }
}

void Sdl_SetTextInput(bool wanted) {
    if (wanted && !SDL_IsTextInputActive()) SDL_StartTextInput();
    if (!wanted && SDL_IsTextInputActive()) SDL_StopTextInput();
}

void Sdl_SetTitle(const std::string& utf8) {
    if (g_window) SDL_SetWindowTitle(g_window, utf8.c_str());
}

void Sdl_ApplyWindowSettings() {
    if (!g_window) return;
    const WindowSettings& s = Window();
    if (s.windowed && g_maximized) {
        SDL_SetWindowFullscreen(g_window, 0);
        fillUsableArea();
    } else if (s.windowed) {
        SDL_SetWindowFullscreen(g_window, 0);
        if (g_coveringDisplay) setFramed(true);
        int w, h, shownWidth = 0, shownHeight = 0;
        windowSize(&w, &h);
        SDL_GetWindowSize(g_window, &shownWidth, &shownHeight);
        // A window manager keeps a window on its display itself, moving one that grew past an edge
        // in its own time, which would read as a move of the player's: a window that grows is put
        // in its place first and one that shrinks takes its size first, so it never runs off.
        const bool grows = w > shownWidth || h > shownHeight;
        if (!grows) SDL_SetWindowSize(g_window, w, h);
        if (s.windowX >= 0 && s.windowY >= 0) {
            SDL_SetWindowPosition(g_window, s.windowX, s.windowY);
        } else if (g_coveringDisplay) {
            const int display = std::max(0, SDL_GetWindowDisplayIndex(g_window));
            SDL_SetWindowPosition(g_window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                  SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        }
        g_coveringDisplay = false;
        keepOnDisplay();
        if (grows) SDL_SetWindowSize(g_window, w, h);
    } else {
        enterFullScreen();
    }
    SDL_SetWindowResizable(g_window, s.userResize ? SDL_TRUE : SDL_FALSE);
    SDL_RenderSetLogicalSize(g_renderer, s.screenWidth, s.screenHeight);
    SDL_ShowCursor(s.cursorShown ? SDL_ENABLE : SDL_DISABLE);
}

void Sdl_SetMaximized(bool maximized) {
    if (!g_window) return;
    if (maximized && !g_maximized) SDL_GetWindowPosition(g_window, &g_restoreX, &g_restoreY);
    const bool wasMaximized = g_maximized;
    g_maximized = maximized;
    if (maximized) {
        setFramed(false);
        // Placed over the area by hand rather than asking a window manager, which may not be there.
        if (Window().windowed) fillUsableArea();
    } else {
        SDL_RestoreWindow(g_window);
        setFramed(true);
        if (wasMaximized) {
            // Smaller first, so that no window manager moves it to keep it on the display.
            int w, h;
            windowSize(&w, &h);
            SDL_SetWindowSize(g_window, w, h);
            SDL_SetWindowPosition(g_window, g_restoreX, g_restoreY);
        }
        Sdl_ApplyWindowSettings();
    }
}

void Sdl_ApplyCursor() {
    SDL_ShowCursor(Window().cursorShown ? SDL_ENABLE : SDL_DISABLE);
    if (g_window) SDL_SetWindowGrab(g_window, Window().cursorConfined ? SDL_TRUE : SDL_FALSE);
}

bool Sdl_IsActive() {
    return g_window && g_focused && !g_minimized;
}

void Sdl_Present(const uint32_t* argb, int width, int height, int pitchBytes) {
    if (!g_renderer || !argb || width <= 0 || height <= 0) return;
    bool bilinear = Window().scaleFilterBilinear;
    if (!g_texture || g_textureWidth != width || g_textureHeight != height) {
        if (g_texture) SDL_DestroyTexture(g_texture);
        g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      width, height);
        if (!g_texture) return;
        g_textureWidth = width;
        g_textureHeight = height;
        g_textureBilinear = !bilinear;
    }
    if (g_textureBilinear != bilinear) {
        SDL_SetTextureScaleMode(g_texture, bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        g_textureBilinear = bilinear;
    }
    SDL_UpdateTexture(g_texture, nullptr, argb, pitchBytes);
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
    SDL_RenderPresent(g_renderer);
}

bool Sdl_GetMainWindowRect(MonitorRect* rect) {
    if (!g_window) return false;
    int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowPosition(g_window, &x, &y);
    SDL_GetWindowSize(g_window, &w, &h);
    if (SDL_GetWindowBordersSize(g_window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    rect->left = x - left;
    rect->top = y - top;
    rect->right = x + w + right;
    rect->bottom = y + h + bottom;
    return true;
}

int Sdl_GetMainWindowMonitor() {
    int index = g_window ? SDL_GetWindowDisplayIndex(g_window) : -1;
    return index >= 0 ? index : Window().monitor;
}

void Sdl_FocusMainWindow() {
    if (!g_window) return;
    SDL_RaiseWindow(g_window);
    // Raising asks the window manager, and with none (or one that gave a new window the focus) the
    // keyboard would stay where it was: the focus is set directly as well.
    SDL_SetWindowInputFocus(g_window);
}

bool Sdl_CreateAux(AuxWindowRecord& w) {
    auto native = std::make_unique<AuxNative>();
    native->window =
        SDL_CreateWindow(w.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w.width, w.height,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SKIP_TASKBAR);
    if (!native->window) return false;
    SDL_SetWindowMinimumSize(native->window, w.minWidth, w.minHeight);
    // No vertical sync: the main window's present already paces the frame.
    native->renderer = createRenderer(native->window, 0);
    if (!native->renderer) {
        SDL_DestroyWindow(native->window);
        return false;
    }
    w.native = native.release();
    return true;
}

void Sdl_DestroyAux(AuxWindowRecord& w) {
    AuxNative* n = nativeOf(w);
    if (!n) return;
    if (n->texture) SDL_DestroyTexture(n->texture);
    if (n->renderer) SDL_DestroyRenderer(n->renderer);
    if (n->window) SDL_DestroyWindow(n->window);
    delete n;
    w.native = nullptr;
}

void Sdl_ShowAux(AuxWindowRecord& w) {
    AuxNative* n = nativeOf(w);
    // A second window beside the game does not take the keyboard from it.
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
    SDL_ShowWindow(n->window);
    SDL_ResetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN);
    SDL_GetWindowSize(n->window, &w.width, &w.height);
}

void Sdl_MoveAux(AuxWindowRecord& w) {
    SDL_SetWindowPosition(nativeOf(w)->window, w.left, w.top);
}

void Sdl_SetAuxOuterSize(AuxWindowRecord& w, int width, int height) {
    AuxNative* n = nativeOf(w);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(n->window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    SDL_SetWindowSize(n->window, std::max(w.minWidth, width - left - right),
                      std::max(w.minHeight, height - top - bottom));
    SDL_GetWindowSize(n->window, &w.width, &w.height);
}

void Sdl_PresentAux(AuxWindowRecord& w, const uint32_t* argb, int width, int height) {
    AuxNative* n = nativeOf(w);
    if (!n->texture || n->textureWidth != width || n->textureHeight != height) {
        if (n->texture) SDL_DestroyTexture(n->texture);
        n->texture = SDL_CreateTexture(n->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       width, height);
        if (!n->texture) return;
        n->textureWidth = width;
        n->textureHeight = height;
    }
    SDL_UpdateTexture(n->texture, nullptr, argb, width * 4);
    SDL_RenderClear(n->renderer);
    SDL_Rect dst{0, 0, width, height};
    SDL_RenderCopy(n->renderer, n->texture, nullptr, &dst);
    SDL_RenderPresent(n->renderer);
}

namespace {
SDL_AudioDeviceID g_audioDevice = 0;

void audioCallback(void*, Uint8* stream, int bytes) {
    Mixer_ReadOutput(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

bool Sdl_OpenAudio(int* rate) {
    if (g_audioDevice) Sdl_CloseAudio();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = audioCallback;
    SDL_AudioSpec have{};
    // SDL converts the float stereo to whatever the device really takes; only its rate is ours to follow.
    g_audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!g_audioDevice) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    *rate = have.freq;
    return true;
}

void Sdl_ResumeAudio() {
    if (g_audioDevice) SDL_PauseAudioDevice(g_audioDevice, 0);
}

void Sdl_CloseAudio() {
    if (!g_audioDevice) return;
    SDL_CloseAudioDevice(g_audioDevice);
    g_audioDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const BackendOps& SdlBackend() {
    static constexpr BackendOps ops{
        .openDisplayProbe = Sdl_OpenDisplayProbe,
        .closeDisplayProbe = Sdl_CloseDisplayProbe,
        .start = Sdl_Start,
        .stop = Sdl_Stop,
        .pump = Sdl_Pump,
        .setTitle = Sdl_SetTitle,
        .applyWindowSettings = Sdl_ApplyWindowSettings,
        .setMaximized = Sdl_SetMaximized,
        .applyCursor = Sdl_ApplyCursor,
        .isActive = Sdl_IsActive,
        .present = Sdl_Present,
        .setTextInput = Sdl_SetTextInput,
        .openAudio = Sdl_OpenAudio,
        .resumeAudio = Sdl_ResumeAudio,
        .closeAudio = Sdl_CloseAudio,
        .mainWindowRect = Sdl_GetMainWindowRect,
        .mainWindowMonitor = Sdl_GetMainWindowMonitor,
        .focusMainWindow = Sdl_FocusMainWindow,
        .createAux = Sdl_CreateAux,
        .destroyAux = Sdl_DestroyAux,
        .showAux = Sdl_ShowAux,
        .moveAux = Sdl_MoveAux,
        .setAuxOuterSize = Sdl_SetAuxOuterSize,
        .presentAux = Sdl_PresentAux,
        .monitorCount = Sdl_MonitorCount,
        .monitorWorkArea = Sdl_MonitorWorkArea,
        .monitorUnderCursor = Sdl_MonitorUnderCursor,
        .warpMouse = Sdl_WarpMouse,
        .showMessageBox = Sdl_ShowMessageBox,
        .openBoxWindow = Sdl_OpenBoxWindow,
        .presentBoxWindow = Sdl_PresentBoxWindow,
        .waitBoxInput = Sdl_WaitBoxInput,
        .closeBoxWindow = Sdl_CloseBoxWindow,
        .setClipboardText = Sdl_SetClipboardText,
        .getClipboardText = Sdl_GetClipboardText,
        .probeAudioDevice = Sdl_ProbeAudioDevice,
        .openWithDefaultApp = Sdl_OpenWithDefaultApp,
    };
    return ops;
}

}  // namespace platform::detail
