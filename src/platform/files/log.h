// The platform's own log "Log.txt" in the current folder, written only when
// enabled (the engine enables it in test play).
#pragma once

#include <string>

void Log_EnableFromEngineFlag(bool enabled);
void Log_Write(const char* utf8);
void Log_WriteWide(const std::u16string& text);
