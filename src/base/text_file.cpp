#include "base/text_file.h"

#include "base/paths.h"
#include "base/string_utils.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/window/message_box.h"
#include "texts/localized_text.h"

bool WriteTextFile(const std::string& text, const std::string& path) {
    std::string fullPath = Fil_ResolvePlainPath(!path.empty() && path[0] == '/' ? path : GameFolder + path);
    // The text ends at its first zero, as a C string would.
    std::string bytes = WithCrLfLineEnds(std::string(text.c_str()));
    const bool ok = GameFiles_WriteAll(fullPath, bytes.data(), bytes.size());
    if (!ok) {
        std::string message = FormatText(
            LocalizedText("%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"), path.c_str());
        // The player pressed for this write: every failure is told, not only the run's first.
        ShowMessageBoxEachTime(message.c_str(), LocalizedText("書き込みエラー"));
    }
    return ok;
}
