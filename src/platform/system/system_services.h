// Services of the operating system that the engine uses directly: clipboard,
// the sound-device probe, memory and disk figures.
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
