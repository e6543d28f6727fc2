// The SDL back end of the desktop services: displays, the mouse cursor,
// message boxes, the clipboard, the sound-device probe, and opening a file
// with the desktop's program for it.
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/backend/backend_internal.h"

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
    // No way to show it: the text is on standard error already.
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return buttons == MessageBoxButtons::YesNo ? MessageBoxResult::Yes : MessageBoxResult::Ok;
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
            return buttons == MessageBoxButtons::OkCancel ? MessageBoxResult::Cancel
                   : buttons == MessageBoxButtons::YesNo  ? MessageBoxResult::No
                                                          : MessageBoxResult::Ok;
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
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return;
    // Some handlers keep xdg-open running while the file is open: the game goes on meanwhile.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
}

}  // namespace platform::detail
