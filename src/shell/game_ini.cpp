#include "shell/game_ini.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "base/paths.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "data/data_reader.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/window/message_box.h"
#include "texts/localized_text.h"

namespace {

// A file of kMaxGameIniBytes or more reads as an empty one.
std::string readWholeFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    ReadWholeDataFile(path, &bytes, kMaxGameIniBytes - 1);
    // The text ends at its first zero byte.
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t{0}));
}

// The decimal number at the start of text: blanks, a sign, digits; 0 without digits.
int32_t leadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i++] - '0');
        if (value > 0x7FFFFFFFLL) value = 0x80000000LL;
    }
    value = negative ? -value : value;
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    return static_cast<int32_t>(value);
}

// The value text after "key=", or nothing when the key is absent.
bool findValue(const std::string& text, const char* key, size_t* valueStart) {
    std::string needle = std::string(key) + "=";
    size_t at = text.find(needle);
    if (at == std::string::npos) return false;
    *valueStart = at + needle.size();
    return true;
}

void readFlag(const std::string& text, const char* key, size_t width, int32_t defaultValue, int32_t* out) {
    size_t start;
    *out = findValue(text, key, &start) ? leadingNumber(text.substr(start, width)) : defaultValue;
}

void readNumberToLineEnd(const std::string& text, const char* key, int32_t defaultValue, int32_t* out) {
    size_t start;
    if (!findValue(text, key, &start)) {
        *out = defaultValue;
        return;
    }
    size_t end = text.find('\n', start);
    *out = leadingNumber(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

void readText(const std::string& text, const char* key, std::string* out) {
    size_t start;
    if (!findValue(text, key, &start)) {
        out->clear();
        return;
    }
    // The value ends at a CR, an LF or the end of the file, so that a file
    // written with LF ends keeps the last character of each value.
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    *out = text.substr(start, end - start);
    if (out->size() > kMaxProxyText) out->resize(kMaxProxyText);
}

// A proxy text ends at its first line break: a text that scripts set cannot add lines to the file.
std::string proxyForFile(const std::string& text) {
    return text.substr(0, std::min(text.find_first_of("\r\n"), kMaxProxyText));
}

}  // namespace

std::string GameIniPath() {
    return ExeFolder() + "Game.ini";
}

void ReadGameIni(int32_t* start, int32_t* softMode, int32_t* windowMode, int32_t* seAndBgm,
                 int32_t* frameSkip) {
    std::string path = GameIniPath();
    std::string text = readWholeFile(path);
    if (start) readNumberToLineEnd(text, "Start", 0, start);
    if (softMode) readFlag(text, "SoftModeFlag", 1, 0, softMode);
    if (windowMode) {
        readFlag(text, "WindowModeFlag", 2, 1, windowMode);
        if (seAndBgm) readFlag(text, "SEandBGM", 1, 3, seAndBgm);
    }
    if (frameSkip) readFlag(text, "FrameSkip", 1, 0, frameSkip);
    readText(text, "Proxy", &Proxy);
    readText(text, "ProxyPort", &ProxyPort);
    readFlag(text, "ScreenShotFlag", 1, 1, &ScreenShotFlag);
    readFlag(text, "F12_Reset", 1, 1, &F12_Reset);
    readFlag(text, "Display_Number", 1, 0, &Display_Number);
    readFlag(text, "Old_DirectX_Use", 1, 0, &Old_DirectX_Use);
    readFlag(text, "ClipBoard_Use", 1, 1, &ClipBoard_Use);
    readFlag(text, "MainText_to_ClipBoard", 1, 0, &MainText_to_ClipBoard);
    readFlag(text, "SelectedText_to_ClipBoard_F2", 1, 0, &SelectedText_to_ClipBoard_F2);
    readNumberToLineEnd(text, "DebugWindow_Width", -1, &DebugWindowWidth);
    readNumberToLineEnd(text, "DebugWindow_Height", -1, &DebugWindowHeight);
}

bool WriteGameIni(int32_t start, int32_t frameSkip) {
    static constexpr char kFormat[] =
        "[DEFAULT]\r\nStart=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\n"
        "SEandBGM=%d  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\n"
        "FrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%d\n"
        "Old_DirectX_Use=%d\nClipBoard_Use=%d\nMainText_to_ClipBoard=%d\nSelectedText_to_ClipBoard_F2=%d\n";
    std::string format = LocalizedText(kFormat);
    // The settings must never be replaced by a missing text.
    if (format.rfind("[DEFAULT]", 0) != 0) format = kFormat;
    std::string proxy = proxyForFile(Proxy);
    std::string proxyPort = proxyForFile(ProxyPort);
    std::string body =
        FormatText(format.c_str(), start, SoftModeFlag, WindowModeFlag, SEandBGM, frameSkip, proxy.c_str(),
                   proxyPort.c_str(), ScreenShotFlag, F12_Reset, Display_Number, Old_DirectX_Use,
                   ClipBoard_Use, MainText_to_ClipBoard, SelectedText_to_ClipBoard_F2);
    if (DebugWindowWidth != -1 && DebugWindowHeight != -1)
        body += FormatText("DebugWindow_Width=%d\r\nDebugWindow_Height=%d\r\n", DebugWindowWidth,
                           DebugWindowHeight);
    // Every line ends in one CR LF, so the reader's dropped carriage return is never a value's last one.
    std::string text = WithCrLfLineEnds(body);

    std::string path = Fil_ResolvePlainPath(GameIniPath());
    // Replaced whole through a new file: a link standing at the name is not followed.
    const bool ok = GameFiles_WriteAll(path, text.data(), text.size());
    // A short write is a failure too, not a silent success. Written at the start in the game's
    // language and at the end in the system's, it is one cause.
    if (!ok) {
        ShowMessageBoxForCause(
            "Game.ini cannot be written",
            LocalizedText("Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"),
            LocalizedText("書き込みエラー"));
    }
    return ok;
}
