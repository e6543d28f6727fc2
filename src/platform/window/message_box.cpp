#include "platform/window/message_box.h"

#include <cstdio>
#include <string>

#include "platform/backend/backend.h"

namespace {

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

}  // namespace

MessageBoxResult ShowMessageBox(const char* utf8Text, const char* utf8Caption, MessageBoxButtons buttons) {
    const std::string caption = utf8Caption ? utf8Caption : "";
    const std::string text = utf8Text ? utf8Text : "";
    printBox(caption, text);
    return platform::Backend_ShowMessageBox(caption, text, buttons);
}
