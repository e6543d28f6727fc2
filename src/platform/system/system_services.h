// Services of the operating system that the engine uses directly: clipboard,
// the sound-device probe, memory and disk figures, the engine's own files.
#pragma once

#include <cstdint>
#include <string>

// Clipboard text in UTF-8. Headless runs keep a clipboard of their own.
bool Clip_SetText(const std::string& utf8);
std::string Clip_GetText();

// Whether the platform has a sound device; before the start, whether one opens.
bool Aud_ProbeDevice();

// Memory of the machine and of this process, in bytes; -1 when unknown.
int64_t Mem_AvailablePhysical();
int64_t Mem_ProcessResident();
// Free bytes on the file system of a path; -1 when unknown.
int64_t Disk_FreeBytes(const std::string& path);
// Why one of the engine's own files could not be read.
enum class EngineFileFailure {
    None,
    Missing,
    NotRegularFile,  // a folder, a pipe, a device
    TooLarge,
    Unreadable,  // errno says why
};
// The whole of one of the engine's own files (outside any game folder, by
// its own path), at most maxBytes; false when it is missing, not a regular
// file, larger, or cannot be read, and then *failure says which.
bool Disk_ReadEngineFile(const std::string& path, size_t maxBytes, std::string* bytes,
                         EngineFileFailure* failure = nullptr);
