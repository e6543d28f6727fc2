/*
 * Writes log text to "Log.txt", beneath the game folder, only while logging is enabled. One mutex
 * guards both the flags and the writes, so writes from different threads never interleave. Wide
 * text is converted to UTF-8 first, and a null string is written as an empty one.
 */
#include "platform/files/log.h"

#include <mutex>

#include "platform/files/game_files.h"
#include "platform/text/unicode.h"

namespace {
std::mutex g_lock;
bool g_enabled = false;
bool g_started = false;

void appendBytes(const std::string& bytes) {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_enabled) return;
    // The first write of a run starts the file afresh.
    const bool written = g_started ? GameFiles_Append("Log.txt", bytes.data(), bytes.size())
                                   : GameFiles_WriteAll("Log.txt", bytes.data(), bytes.size());
    // Only a successful write counts as the fresh start, so after a failed first write the next
    // write again replaces the file rather than appending.
    if (written) g_started = true;
}

}  // namespace

void Log_EnableFromEngineFlag(bool enabled) {
    std::lock_guard<std::mutex> g(g_lock);
    g_enabled = enabled;
}

void Log_Write(const char* utf8) {
    appendBytes(utf8 ? utf8 : "");
}

void Log_WriteWide(const std::u16string& text) {
    appendBytes(Utf16ToUtf8(text));
}
