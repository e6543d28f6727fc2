#include "data/key_material.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

#include "base/engine_files.h"
#include "base/string_utils.h"
#include "platform/system/system_services.h"
#include "texts/localized_text.h"

namespace {

// The key file is a few lines; one far larger is not ours.
constexpr size_t kMaxKeyFileBytes = 1 << 20;

std::mutex g_lock;
bool g_loaded = false;
std::map<std::string, std::string> g_values;
std::string g_path;
EngineFileFailure g_failure = EngineFileFailure::None;
int g_failureError = 0;

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

void loadLocked() {
    g_values.clear();
    g_path = EngineKeyFilePath();
    std::string text;
    if (!Disk_ReadEngineFile(g_path, kMaxKeyFileBytes, &text, &g_failure)) g_failureError = errno;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trim(line.substr(1, line.size() - 2));
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        // A value may be quoted to keep blanks at its ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        g_values[section.empty() ? key : section + "." + key] = value;
    }
    g_loaded = true;
}

}  // namespace

std::optional<std::string> KeyMaterial_Get(const std::string& name) {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_loaded) loadLocked();
    auto it = g_values.find(name);
    if (it == g_values.end()) return std::nullopt;
    return it->second;
}

int64_t KeyMaterial_GetInt(const std::string& name, int64_t fallback) {
    auto value = KeyMaterial_Get(name);
    if (!value || value->empty()) return fallback;
    char* end = nullptr;
    long long v = std::strtoll(value->c_str(), &end, 0);  // decimal or 0x hexadecimal
    if (!end || *end != '\0') return fallback;
    return v;
}

bool KeyMaterial_Available() {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_loaded) loadLocked();
    return !g_values.empty();
}

void KeyMaterial_Reload() {
    std::lock_guard<std::mutex> g(g_lock);
    loadLocked();
}

std::string KeyMaterial_Path() {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_loaded) loadLocked();
    return g_path;
}

bool KeyMaterial_ReadFailed() {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_loaded) loadLocked();
    return g_failure != EngineFileFailure::None;
}

std::string KeyMaterial_ReadFailureText() {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_loaded) loadLocked();
    std::string why;
    switch (g_failure) {
        case EngineFileFailure::None:
            return {};
        case EngineFileFailure::Missing:
            why = LocalizedText("ファイルがありません。");
            break;
        case EngineFileFailure::NotRegularFile:
            why = LocalizedText("通常のファイルではありません（フォルダ、パイプ、デバイスなど）。");
            break;
        case EngineFileFailure::TooLarge:
            why = FormatText(LocalizedText("ファイルが大きすぎるため読み込めませんでした（上限 %d バイト）"),
                             static_cast<int>(kMaxKeyFileBytes));
            break;
        case EngineFileFailure::Unreadable:
            why = FormatText(LocalizedText("読み込めませんでした（%s）。"), std::strerror(g_failureError));
            break;
    }
    return FormatText(LocalizedText("エンジンの鍵ファイルを読み込めませんでした。\r\n\r\n %s\r\n\r\n%s"),
                      g_path.c_str(), why.c_str());
}
