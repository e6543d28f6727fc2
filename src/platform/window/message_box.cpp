#include "platform/window/message_box.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/window/message_box_layout.h"

namespace {

// How long the box waits for its input at most before it looks again whether
// a signal ends the game.
constexpr int kWaitMilliseconds = 100;
// Room left around a box on its display, for the window's frame.
constexpr int kDisplayMargin = 48;
// A box on a display that says nothing of its size.
constexpr int kFallbackWidth = 1024;
constexpr int kFallbackHeight = 768;

std::function<void(const MessageBoxView&)>& waitHook() {
    // Never destroyed: globals that die at exit still show boxes.
    static std::function<void(const MessageBoxView&)>& hook =
        *new std::function<void(const MessageBoxView&)>();
    return hook;
}

std::function<std::string(const std::string&)>& englishWords() {
    // Never destroyed: globals that die at exit still show boxes.
    static std::function<std::string(const std::string&)>& english =
        *new std::function<std::string(const std::string&)>();
    return english;
}

// The box's caption and text in words its faces have.
void takeWordsTheFacesHave(std::string& caption, std::string& text) {
    std::string texts[] = {std::move(caption), std::move(text)};
    TakeWordsTheFacesHave(texts, MessageBoxFacesLack);
    caption = std::move(texts[0]);
    text = std::move(texts[1]);
}

// A player who started the game from a terminal has the box's words there to
// read and paste once the box is gone. The texts end their lines Windows-style;
// the terminal gets plain line feeds.
void printBox(const std::string& caption, const std::string& text) {
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    if (caption.empty())
        std::fprintf(stderr, "%s\n", lines.c_str());
    else
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), lines.c_str());
    std::fflush(stderr);
}

// The usable area of the display a box opens on.
void displaySize(int* width, int* height) {
    MonitorRect area;
    const bool known = platform::Backend_MonitorWorkArea(platform::Backend_MonitorUnderCursor(), &area) &&
                       area.right > area.left && area.bottom > area.top;
    *width = (known ? area.right - area.left : kFallbackWidth) - kDisplayMargin;
    *height = (known ? area.bottom - area.top : kFallbackHeight) - kDisplayMargin;
}

class BoxWindow {
  public:
    BoxWindow(const std::string& caption, MessageBoxLayout layout, MessageBoxButtons buttons)
        : caption_(caption), layout_(std::move(layout)), buttons_(buttons) {}

    MessageBoxResult Run() {
        const int count = static_cast<int>(layout_.buttons.size());
        present();
        watch();
        for (;;) {
            if (platform::Backend_TerminationRequested()) return MessageBoxCancelAnswer(buttons_);
            const BoxInput input = platform::Backend_WaitBoxInput(kWaitMilliseconds);
            const int was[2] = {focused_, pressed_};
            switch (input.kind) {
                case BoxInputKind::Key:
                    switch (input.key) {
                        case BoxKey::Enter:
                        case BoxKey::Space:
                            return layout_.buttons[static_cast<size_t>(focused_)].answer;
                        case BoxKey::Escape:
                            return MessageBoxCancelAnswer(buttons_);
                        case BoxKey::Tab:
                        case BoxKey::Right:
                            focused_ = (focused_ + 1) % count;
                            break;
                        case BoxKey::BackTab:
                        case BoxKey::Left:
                            focused_ = (focused_ + count - 1) % count;
                            break;
                        case BoxKey::Yes:
                            if (buttons_ == MessageBoxButtons::YesNo) return MessageBoxResult::Yes;
                            break;
                        case BoxKey::No:
                            if (buttons_ == MessageBoxButtons::YesNo) return MessageBoxResult::No;
                            break;
                        default:
                            break;
                    }
                    break;
                case BoxInputKind::Press:
                    pressed_ = MessageBoxButtonAt(layout_, input.x, input.y);
                    if (pressed_ >= 0) focused_ = pressed_;
                    break;
                case BoxInputKind::Release: {
                    const int at = MessageBoxButtonAt(layout_, input.x, input.y);
                    if (pressed_ >= 0 && at == pressed_)
                        return layout_.buttons[static_cast<size_t>(at)].answer;
                    pressed_ = -1;
                    break;
                }
                case BoxInputKind::Close:
                    return MessageBoxCancelAnswer(buttons_);
                case BoxInputKind::Exposed:
                    platform::Backend_PresentBoxWindow(image_.data(), layout_.width, layout_.height);
                    break;
                default:
                    break;
            }
            if (focused_ != was[0] || pressed_ != was[1]) present();
            watch();
        }
    }

  private:
    void present() {
        PaintMessageBox(layout_, focused_, pressed_, &image_);
        platform::Backend_PresentBoxWindow(image_.data(), layout_.width, layout_.height);
    }

    void watch() {
        if (!waitHook()) return;
        MessageBoxView view;
        view.caption = caption_;
        view.pixels = &image_;
        view.width = layout_.width;
        view.height = layout_.height;
        for (const MessageBoxButton& button : layout_.buttons)
            view.buttons.push_back(button.rect);
        view.focused = focused_;
        waitHook()(view);
    }

    std::string caption_;
    MessageBoxLayout layout_;
    MessageBoxButtons buttons_;
    std::vector<uint32_t> image_;
    int focused_ = 0;
    int pressed_ = -1;
};

// The engine's own window where it opens, else the system's box (or, headless,
// the record of the box, with the words given). The engine's own words may
// turn English on a display, the game's stay as the game wrote them.
MessageBoxResult show(std::string caption, std::string text, MessageBoxButtons buttons, bool engineWords) {
    const bool onDisplay = platform::Backend_DisplaySource() == platform::BackendKind::Sdl;
    if (onDisplay && engineWords) takeWordsTheFacesHave(caption, text);
    printBox(caption, text);
    int maxWidth = 0, maxHeight = 0;
    displaySize(&maxWidth, &maxHeight);
    MessageBoxLayout layout;
    // The game stands still while the box waits for the player.
    Sys_BeginPlayerWait();
    MessageBoxResult answer;
    if (onDisplay &&
        LayOutMessageBox(text, buttons, maxWidth, maxHeight, platform::Backend_SystemLanguageIsJapanese(),
                         &layout) &&
        platform::Backend_OpenBoxWindow(caption, layout.width, layout.height)) {
        BoxWindow window(caption, std::move(layout), buttons);
        answer = window.Run();
        platform::Backend_CloseBoxWindow();
    } else {
        answer = platform::Backend_ShowMessageBox(caption, text, buttons);
    }
    Sys_EndPlayerWait();
    return answer;
}

}  // namespace

// Empty squares tell a player nothing: texts whose characters no installed
// face has (a desktop without a Japanese face) are shown in their English
// words, every text alike, where the texts hold them. Only where the English
// lacks fewer: a value the words carry (a path with a rare kanji) lacks its
// characters in both, and the words the faces have stay.
void TakeWordsTheFacesHave(std::span<std::string> texts,
                           const std::function<int(const std::string&)>& lacking,
                           std::span<const std::string> given) {
    if (!englishWords()) return;
    std::string joined, english;
    for (const std::string& t : texts)
        joined += t;
    const int lacked = lacking(joined);
    if (lacked == 0) return;
    std::vector<std::string> words;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string w = i < given.size() && !given[i].empty() ? given[i] : englishWords()(texts[i]);
        words.push_back(w.empty() ? texts[i] : std::move(w));
        english += words.back();
    }
    // Without any face the system's box shows them, whose fonts seldom hold Japanese.
    if (lacked > 0 && lacking(english) >= lacked) return;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = std::move(words[i]);
}

MessageBoxResult ShowMessageBox(const char* utf8Text, const char* utf8Caption, MessageBoxButtons buttons,
                                std::source_location place) {
    std::string cause = std::string(place.file_name()) + ":" + std::to_string(place.line());
    cause += '\0' + std::string(utf8Caption ? utf8Caption : "") + '\0' + (utf8Text ? utf8Text : "");
    return ShowMessageBoxForCause(cause, utf8Text, utf8Caption, buttons);
}

MessageBoxResult ShowMessageBoxForCause(const std::string& cause, const char* utf8Text,
                                        const char* utf8Caption, MessageBoxButtons buttons) {
    auto shown = ShownMessageBoxes.find(cause);
    if (shown != ShownMessageBoxes.end()) return shown->second;
    const MessageBoxResult answer = ShowMessageBoxEachTime(utf8Text, utf8Caption, buttons);
    ShownMessageBoxes.emplace(cause, answer);
    return answer;
}

MessageBoxResult ShowMessageBoxEachTime(const char* utf8Text, const char* utf8Caption,
                                        MessageBoxButtons buttons) {
    return show(utf8Caption ? utf8Caption : "", utf8Text ? utf8Text : "", buttons, true);
}

MessageBoxResult ShowGameMessageBox(const char* utf8Text, const char* utf8Caption) {
    return show(utf8Caption ? utf8Caption : "", utf8Text ? utf8Text : "", MessageBoxButtons::Ok, false);
}

void MessageBox_SetWaitHook(std::function<void(const MessageBoxView&)> hook) {
    waitHook() = std::move(hook);
}

void MessageBox_SetEnglishWords(std::function<std::string(const std::string&)> english) {
    englishWords() = std::move(english);
}
