/*
 * Loads the engine key file into a flat map keyed "section.name" and answers lookups from it.
 * Every public function takes g_lock and reads the file on first use, while KeyMaterial_Reload
 * reads it again unconditionally. After each read, the first needed entry that is absent or empty
 * is recorded. That entry and the read failure together decide whether the material is usable, and
 * KeyMaterial_UnusableText turns them into a localized report naming the file.
 */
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

// Every entry the scrambles and archives read, in the order of the shipped
// file, so that a file cut short is told by the first entry it lost. The
// download's refused hosts are a setting, none when absent, no key material.
constexpr const char* kNeededEntries[] = {
    "guard.generator_shift",
    "guard.stream_seed_shift0",
    "guard.stream_seed_shift1",
    "guard.stream_seed_shift2",
    "guard.stream_seed_xor",
    "guard.stream_seed_fold",
    "archive.default_key",
    "builtin_key.type10",
    "builtin_key.type11",
    "builtin_key.type12_seed",
    "builtin_key.type12_multiplier",
    "builtin_key.type12_increment",
    "builtin_key.type12_shift",
    "builtin_key.type13_seed",
    "builtin_key.type13_multiplier",
    "builtin_key.type13_increment",
    "builtin_key.type13_shift",
    "variant_table.seed_xor",
    "variant_table.seed_byte0",
    "variant_table.seed_shift0",
    "variant_table.seed_byte1",
    "variant_table.seed_shift1",
    "variant_table.seed_byte2",
    "variant_table.seed_shift2",
    "variant_table.seed_byte3",
    "variant_table.seed_shift3",
    "variant_table.rand_shift",
    "variant_table.reserve_step",
    "image_layer.default_key",
    "image_layer.seed_xor",
    "image_layer.seed_byte0",
    "image_layer.seed_shift0",
    "image_layer.seed_byte1",
    "image_layer.seed_shift1",
    "image_layer.rand_shift",
    "image_layer.reserve_step",
    "header_scramble.seed_xor",
    "header_scramble.seed_byte0",
    "header_scramble.seed_shift0",
    "header_scramble.seed_byte1",
    "header_scramble.seed_shift1",
    "header_scramble.seed_byte2",
    "header_scramble.seed_shift2",
    "image_aes.seed_xor",
    "image_aes.rand_shift",
    "image_aes.reserve_step",
    "image_aes.counter_offset",
    "aes.rotate_bytes",
    "aes.round_mix",
    "cipher_engine.seed_a",
    "cipher_engine.seed_b",
    "cipher_engine.multiplier",
    "cipher_engine.increment",
    "cipher_engine.init0",
    "cipher_engine.init1",
    "cipher_engine.rotate",
    "cipher_engine.xorshift_a",
    "cipher_engine.xorshift_b",
    "cipher_engine.xorshift_c",
    "cipher_engine.feedback_shift",
    "cipher_engine.output_shift",
    "cipher_engine.shuffle_byte0",
    "cipher_engine.shuffle_byte1",
    "key_table.scrambled_seed_xor",
    "key_table.scrambled_stride_mul",
    "key_table.scrambled_stride_add",
    "key_table.scrambled_stride_mod",
    "key_table.scrambled_check",
    "key_table.protected_seed_xor",
    "key_table.protected_stride_mul",
    "key_table.protected_stride_add",
    "key_table.protected_check",
    "key_table.gamefile_seed_xor",
    "key_table.gamefile_stride_mul",
    "key_table.gamefile_stride_add",
    "key_table.gamefile_stride_mod",
    "key_table.gamefile_check",
};

// Guards every global below. KeyMaterial_GetInt gets it only through KeyMaterial_Get.
std::mutex g_lock;
bool g_loaded = false;
std::map<std::string, std::string> g_values;
std::string g_path;
EngineFileFailure g_failure = EngineFileFailure::None;
// errno is captured right after the failed read, before later calls can change it, so the report
// can name the system's reason.
int g_failureError = 0;
// The first needed entry the file read lacks (or holds empty); empty when it lacks none.
std::string g_missing;

// Strips blanks, tabs and line ends from both ends and returns empty for an all-blank line, so "
// a b \r" gives "a b".
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The caller must hold g_lock. The map is cleared first so that a reload drops entries the new
// file no longer has.
void loadLocked() {
    g_values.clear();
    g_path = EngineKeyFilePath();
    std::string text;
    if (!Disk_ReadEngineFile(g_path, kMaxKeyFileBytes, &text, &g_failure)) g_failureError = errno;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        line = trim(line);
        // Lines that are blank or that start with ';' or '#' are comments.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        // A "[ guard ]" line sets the section "guard" for the keys after it. A line "[]" clears
        // the section, so the keys after it are stored without a prefix.
        if (line.front() == '[' && line.back() == ']') {
            section = trim(line.substr(1, line.size() - 2));
            continue;
        }
        size_t eq = line.find('=');
        // Lines without '=' are ignored. Only the first '=' splits, so "a = b=c" stores "b=c"
        // under "a".
        if (eq == std::string::npos) continue;
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        // A value may be quoted to keep blanks at its ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // A key repeated in one section keeps its last value, so "[archive]" then "default_key =
        // x" stores "x" under "archive.default_key".
        g_values[section.empty() ? key : section + "." + key] = value;
    }
    g_missing.clear();
    // The entries are checked in list order, and only the first gap is kept, so a truncated file
    // is reported by the first entry it lost.
    for (const char* needed : kNeededEntries) {
        const auto it = g_values.find(needed);
        if (it == g_values.end() || it->second.empty()) {
            g_missing = needed;
            break;
        }
    }
    // This is set even when the read failed, so a failure is not retried until KeyMaterial_Reload.
    g_loaded = true;
}

// The caller must hold g_lock.
bool usableLocked() {
    if (!g_loaded) loadLocked();
    return g_failure == EngineFileFailure::None && g_missing.empty();
}

}  // namespace

// Returns nullopt only for an absent entry; an entry present but empty comes back as an empty
// string.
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
    // A leading 0 is read as octal, so "010" gives 8. "0x1F" gives 31.
    long long v = std::strtoll(value->c_str(), &end, 0);  // decimal or 0x hexadecimal
    // Text left after the number, as in "12abc", gives the fallback.
    if (!end || *end != '\0') return fallback;
    return v;
}

bool KeyMaterial_Usable() {
    std::lock_guard<std::mutex> g(g_lock);
    return usableLocked();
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

std::string KeyMaterial_UnusableText() {
    std::lock_guard<std::mutex> g(g_lock);
    // A usable file gives an empty report.
    if (usableLocked()) return {};
    std::string why;
    switch (g_failure) {
        case EngineFileFailure::None:
            // The file was read but held no key entry, as when it is empty or only comments.
            if (g_values.empty()) {
                why = LocalizedText("鍵の項目がひとつもありません。");
            } else {
                // Named as the file names it: its section, then the entry.
                const size_t dot = g_missing.find('.');
                const std::string entry = "[" + g_missing.substr(0, dot) + "] " + g_missing.substr(dot + 1);
                why = FormatText(LocalizedText("項目 %s がないか、空です。"), entry.c_str());
            }
            break;
        case EngineFileFailure::Missing:
            why = LocalizedText("ファイルがありません。");
            break;
        case EngineFileFailure::NotRegularFile:
            why = LocalizedText("通常のファイルではありません（フォルダ、パイプ、デバイスなど）。");
            break;
        case EngineFileFailure::TooLarge:
            why =
                FormatText(LocalizedText("ファイルが大きすぎるため読み込めませんでした（上限 %d バイト）。"),
                           static_cast<int>(kMaxKeyFileBytes));
            break;
        case EngineFileFailure::Unreadable:
            why = FormatText(LocalizedText("読み込めませんでした（%s）。"), std::strerror(g_failureError));
            break;
    }
    // The report has the path on one line and the reason below it.
    return FormatText(LocalizedText("エンジンの鍵ファイルを読み込めませんでした。\r\n\r\n %s\r\n\r\n%s"),
                      g_path.c_str(), why.c_str());
}
