// The window that the engine draws a message box in itself: SDL's own box
// draws with the X server's core fonts, which seldom hold Japanese.
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdl/sdl_internal.h"

namespace platform::detail {
namespace {

SDL_Window* g_box = nullptr;
Uint32 g_boxId = 0;
// The other windows' events while the box waits, handed back to the queue
// when it closes, so that the pump after the box sees them in their order.
std::vector<SDL_Event> g_others;
// Bounds what a long wait keeps; the mouse's moves over other windows are
// not kept at all.
constexpr size_t kMaxKeptEvents = 256;
// How often a waiting box looks for its input: soon enough for keys and clicks.
constexpr Uint32 kPollMilliseconds = 20;

BoxKey keyOf(const SDL_Keysym& key) {
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return BoxKey::Enter;
        case SDLK_ESCAPE:
            return BoxKey::Escape;
        case SDLK_SPACE:
            return BoxKey::Space;
        case SDLK_TAB:
            return (key.mod & KMOD_SHIFT) ? BoxKey::BackTab : BoxKey::Tab;
        case SDLK_LEFT:
        case SDLK_UP:
            return BoxKey::Left;
        case SDLK_RIGHT:
        case SDLK_DOWN:
            return BoxKey::Right;
        case SDLK_y:
            return BoxKey::Yes;
        case SDLK_n:
            return BoxKey::No;
        default:
            return BoxKey::Other;
    }
}

// A hint set for one call and then put back as it was (the main window's
// renderer may have set it for the whole run).
class ScopedHint {
  public:
    ScopedHint(const char* name, const char* value) : name_(name) {
        const char* before = SDL_GetHint(name);
        if (before) before_ = before;
        had_ = before != nullptr;
        SDL_SetHint(name, value);
    }
    ~ScopedHint() {
        if (had_)
            SDL_SetHint(name_, before_.c_str());
        else
            SDL_ResetHint(name_);
    }
    ScopedHint(const ScopedHint&) = delete;
    ScopedHint& operator=(const ScopedHint&) = delete;

  private:
    const char* name_;
    std::string before_;
    bool had_ = false;
};

// The display the box is centred on: the game's, or before the start the one
// under the mouse cursor.
int boxDisplay() {
    MonitorRect main;
    return Sdl_GetMainWindowRect(&main) ? Sdl_GetMainWindowMonitor() : Sdl_MonitorUnderCursor();
}

// The window an event is for; 0 for the events of no window.
Uint32 windowOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return e.key.windowID;
        case SDL_TEXTEDITING:
            return e.edit.windowID;
        case SDL_TEXTINPUT:
            return e.text.windowID;
        case SDL_MOUSEMOTION:
            return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return e.button.windowID;
        case SDL_MOUSEWHEEL:
            return e.wheel.windowID;
        default:
            return 0;
    }
}

void keepForLater(const SDL_Event& e) {
    if (e.type == SDL_MOUSEMOTION || g_others.size() >= kMaxKeptEvents) return;
    // Nothing is left to take what came for a window that is gone (an earlier box).
    const Uint32 window = windowOf(e);
    if (window != 0 && !SDL_GetWindowFromID(window)) return;
    g_others.push_back(e);
}

BoxInput inputOf(const SDL_Event& e) {
    BoxInput input;
    if (windowOf(e) != g_boxId || g_boxId == 0) {
        keepForLater(e);
        return input;
    }
    switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) input.kind = BoxInputKind::Close;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                input.kind = BoxInputKind::Exposed;
            break;
        case SDL_KEYDOWN:
            // A key that was held as the box came (the decide key that led to it) does not answer it.
            if (!e.key.repeat) {
                input.kind = BoxInputKind::Key;
                input.key = keyOf(e.key.keysym);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) {
                input.kind = e.type == SDL_MOUSEBUTTONDOWN ? BoxInputKind::Press : BoxInputKind::Release;
                input.x = e.button.x;
                input.y = e.button.y;
            }
            break;
        case SDL_MOUSEMOTION:
            input.kind = BoxInputKind::Motion;
            input.x = e.motion.x;
            input.y = e.motion.y;
            break;
        default:
            break;
    }
    return input;
}

}  // namespace

bool Sdl_OpenBoxWindow(const std::string& title, int width, int height) {
    if (g_box || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const int display = boxDisplay();
    {
        // Window managers centre a dialog and keep it out of tiling.
        const ScopedHint dialog(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
        g_box = SDL_CreateWindow(title.c_str(), static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                                 static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)), width, height,
                                 SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
    }
    if (!g_box) return false;
    SDL_Surface* surface = nullptr;
    {
        // The window system's own image transfer: SDL would otherwise draw the surface through
        // OpenGL, which on a machine without a GPU starts a thread per core for a box.
        const ScopedHint plain(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        surface = SDL_GetWindowSurface(g_box);
    }
    if (!surface) {
        SDL_DestroyWindow(g_box);
        g_box = nullptr;
        return false;
    }
    g_boxId = SDL_GetWindowID(g_box);
    g_others.clear();
    SDL_ShowWindow(g_box);
    SDL_RaiseWindow(g_box);
    // Without a window manager nothing would give it the keyboard.
    SDL_SetWindowInputFocus(g_box);
    return true;
}

void Sdl_PresentBoxWindow(const uint32_t* argb, int width, int height) {
    if (!g_box || !argb) return;
    SDL_Surface* target = SDL_GetWindowSurface(g_box);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                             width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!target || !source) {
        if (source) SDL_FreeSurface(source);
        return;
    }
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(g_box);
}

BoxInput Sdl_WaitBoxInput(int milliseconds) {
    if (!g_box) return {};
    // Polled, not waited for: SDL's wait wakes itself by an event that a second connection sends to
    // the window shown, which may reach the X server after the box's window is gone, and the
    // server's error for it ends the process at its next call of the window system.
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(std::max(0, milliseconds));
    SDL_Event e;
    while (!SDL_PollEvent(&e)) {
        if (SDL_GetTicks64() >= end) return {};
        SDL_Delay(kPollMilliseconds);
    }
    return inputOf(e);
}

void Sdl_CloseBoxWindow() {
    if (!g_box) return;
    SDL_DestroyWindow(g_box);
    g_box = nullptr;
    // The box's own last events go with it.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        inputOf(e);
    g_boxId = 0;
    for (SDL_Event& kept : g_others)
        SDL_PushEvent(&kept);
    g_others.clear();
}

}  // namespace platform::detail
