// The SDL back end of the desktop services: displays, the mouse cursor,
// message boxes, the clipboard, the sound-device probe, and opening a file
// with the desktop's program for it.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/termination.h"
#include "platform/sdl/sdl_internal.h"

extern char** environ;

namespace platform::detail {

int Sdl_MonitorCount() {
    return SDL_GetNumVideoDisplays();
}

bool Sdl_MonitorWorkArea(int index, MonitorRect* rect) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(index, &r) != 0) return false;
    rect->left = r.x;
    rect->top = r.y;
    rect->right = r.x + r.w;
    rect->bottom = r.y + r.h;
    return true;
}

int Sdl_MonitorUnderCursor() {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_Point p{x, y};
    int index = 0;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0 && SDL_PointInRect(&p, &r)) index = i;
    }
    return index;
}

void Sdl_WarpMouse(int x, int y) {
    SDL_Window* window = SDL_GetMouseFocus();
    SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
    if (!window || !renderer) return;
    int wx = 0, wy = 0;
    SDL_RenderLogicalToWindow(renderer, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    SDL_WarpMouseInWindow(window, wx, wy);
}

namespace {

// SDL shows its box in a process of its own (a child that draws it, or
// zenity), and waits for it however a signal interrupts the wait. The child
// tells its process ID through this pipe of the thread that shows the box, so
// that a termination signal can end it.
thread_local int t_boxProcessPipe = -1;

void tellBoxProcess() {
    if (t_boxProcessPipe < 0) return;
    // The engine's own handlers came along with the fork: the box ends by the
    // signal itself, and the signals the engine ignores act again as the
    // box's program (a child that draws, or zenity and what it starts) expects.
    Termination_GiveBackSignals();
    const pid_t pid = getpid();
    if (write(t_boxProcessPipe, &pid, sizeof pid) != static_cast<ssize_t>(sizeof pid)) return;
    // Should the game end without ending it, the box goes too.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// SDL_ShowMessageBox, ended by a termination signal as the box's own window is.
// -1 when the box could not be shown or was ended.
int showWatchingSignals(const SDL_MessageBoxData& box, int* pressed) {
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, tellBoxProcess); });
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) return SDL_ShowMessageBox(&box, pressed);
    std::atomic<bool> done{false};
    int result = -1;
    std::thread shower([&] {
        t_boxProcessPipe = pipe[1];
        result = SDL_ShowMessageBox(&box, pressed);
        t_boxProcessPipe = -1;
        // What SDL keeps for this thread (its last error) goes with it: SDL cleans up only the threads it
        // made.
        SDL_TLSCleanup();
        done.store(true);
    });
    std::vector<pid_t> children;
    auto endedAt = std::chrono::steady_clock::time_point::max();
    while (!done.load()) {
        pollfd wait{pipe[0], POLLIN, 0};
        poll(&wait, 1, 50);
        pid_t pid = 0;
        while (read(pipe[0], &pid, sizeof pid) == static_cast<ssize_t>(sizeof pid))
            children.push_back(pid);
        if (!Backend_TerminationRequested()) continue;
        const auto now = std::chrono::steady_clock::now();
        if (endedAt == std::chrono::steady_clock::time_point::max()) {
            endedAt = now;
            for (pid_t child : children)
                kill(child, SIGTERM);
        } else if (now - endedAt > std::chrono::milliseconds(500)) {
            for (pid_t child : children)
                kill(child, SIGKILL);
        }
    }
    shower.join();
    close(pipe[0]);
    close(pipe[1]);
    return result;
}

}  // namespace

MessageBoxResult Sdl_ShowMessageBox(const std::string& caption, const std::string& text,
                                    MessageBoxButtons buttons) {
    SDL_MessageBoxButtonData data[2];
    int count = 0;
    switch (buttons) {
        case MessageBoxButtons::Ok:
            data[count++] = {
                SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"};
            break;
        case MessageBoxButtons::OkCancel:
            data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"};
            data[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Cancel"};
            break;
        case MessageBoxButtons::YesNo:
            data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 3, "Yes"};
            data[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 4, "No"};
            break;
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = nullptr;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = count;
    box.buttons = data;
    int pressed = 0;
    const int shown = showWatchingSignals(box, &pressed);
    if (Backend_TerminationRequested()) return MessageBoxCancelAnswer(buttons);
    // No way to show it: the text is on standard error already.
    if (shown != 0) return buttons == MessageBoxButtons::YesNo ? MessageBoxResult::Yes : MessageBoxResult::Ok;
    switch (pressed) {
        case 2:
            return MessageBoxResult::Cancel;
        case 3:
            return MessageBoxResult::Yes;
        case 4:
            return MessageBoxResult::No;
        case 1:
            return MessageBoxResult::Ok;
        default:
            return MessageBoxCancelAnswer(buttons);
    }
}

bool Sdl_SetClipboardText(const std::string& utf8) {
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::string Sdl_GetClipboardText() {
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

bool Sdl_ProbeAudioDevice() {
    bool started = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (!started && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    bool ok = device != 0;
    if (device) SDL_CloseAudioDevice(device);
    if (!started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return ok;
}

void Sdl_OpenWithDefaultApp(const std::string& path) {
    // The path is one argument of its own, so no character in it reaches a shell.
    char program[] = "xdg-open";
    std::string argument = path;
    char* argv[] = {program, argument.data(), nullptr};
    // The signals the engine ignores end the program again as they would any
    // other: a pipeline that xdg-open's handlers run ends when its reader goes.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    const sigset_t givenBack = Termination_SignalsGivenBack();
    posix_spawnattr_setsigdefault(&attributes, &givenBack);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return;
    // Some handlers keep xdg-open running while the file is open: the game goes on meanwhile.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
}

}  // namespace platform::detail
