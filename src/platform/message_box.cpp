/*
 * Shows a message with OK, OK/Cancel or Yes/No buttons in SDL's dialog when the SDL backend is
 * active, or when no backend is but SDL's video is initialised; otherwise the text goes to stderr
 * and is recorded as a headless message box. When no dialog can be shown the answer is Yes for
 * YesNo and Ok otherwise, so a run without a window goes on as if the first button had been
 * pressed. The dialog's button ids 1 to 4 map back to the results.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/backend_internal.h"

MessageBoxResult ShowMessageBox(const char* utf8Text, const char* utf8Caption, MessageBoxButtons buttons) {
    // A null text or caption becomes empty, so the c_str() calls below always have a string.
    std::string text = utf8Text ? utf8Text : "";
    std::string caption = utf8Caption ? utf8Caption : "";
    bool useSdl = platform::ActiveBackend() == platform::BackendKind::Sdl ||
                  (platform::ActiveBackend() == platform::BackendKind::None && SDL_WasInit(SDL_INIT_VIDEO));
    if (!useSdl) {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        platform::detail::RecordHeadlessMessageBox(caption, text);
        // Without a dialog nobody can answer: the affirmative button is taken.
        return buttons == MessageBoxButtons::YesNo ? MessageBoxResult::Yes : MessageBoxResult::Ok;
    }
    // Two entries hold the most buttons any case below adds.
    SDL_MessageBoxButtonData data[2];
    int count = 0;
    switch (buttons) {
        case MessageBoxButtons::Ok:
            // The lone OK answers both Return and Escape.
            data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"};
            break;
        case MessageBoxButtons::OkCancel:
            data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"};
            data[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Cancel"};
            break;
        case MessageBoxButtons::YesNo:
            // Ids 3 and 4 differ from OK and Cancel, so the pressed id alone tells which result to
            // give.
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
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // No way to show it: keep the text where a user can still find it.
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        return buttons == MessageBoxButtons::YesNo ? MessageBoxResult::Yes : MessageBoxResult::Ok;
    }
    switch (pressed) {
        case 2: return MessageBoxResult::Cancel;
        case 3: return MessageBoxResult::Yes;
        case 4: return MessageBoxResult::No;
        case 1: return MessageBoxResult::Ok;
        // Any other id, as when the dialog closes without a button, gives Cancel, No or Ok: the
        // negative answer where there is one.
        default:
            return buttons == MessageBoxButtons::OkCancel ? MessageBoxResult::Cancel
                   : buttons == MessageBoxButtons::YesNo  ? MessageBoxResult::No
                                                          : MessageBoxResult::Ok;
    }
}
