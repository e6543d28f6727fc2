// Saving the live game into a slot file and loading a slot file, into the
// slot's snapshot or into the live game.
#pragma once

#include <cstdint>
#include <string>

// The default path prefix of the save commands.
constexpr char kDefaultSavePrefix[] = "Save/SaveData";

// The slot file's name: the game folder, the prefix and, for a slot other
// than 0, the number as "%.2i.sav" (an empty prefix of slot 0 names the
// game folder itself). False when the name could lead out of the game folder
// (rooted, a drive, "..", or through a link) or when a negative slot is not
// allowed.
bool SlotFileName(const std::string& prefix, int32_t slot, bool allowNegative, std::string* name);
// The cache key of a slot file name: lower-cased byte by byte.
std::string SlotKey(const std::string& name);

// Saves the live game into the slot; nothing during replay playback.
void SaveGame(const std::string& prefix, int32_t slot);
// Writes the snapshot of the slot file `name` through a temporary file in
// the same folder, so that a failed write leaves the old file whole. Mode 0
// reports nothing, 1 reports with the running command's location, 2 is the
// deferred write of the end of a frame. Clears the file's pending mark
// whatever the outcome; true when the file was replaced.
bool WriteSaveFile(const std::string& name, int32_t mode);
// Makes the folders of the slot file's path, then tells whether the file can
// be written, leaving a file already there as it is.
bool SaveFileWritable(const std::string& name);
// Reports the slot file that could not be written, with the running
// command's location.
void ReportUnwritableSaveFile(const std::string& name);
// Reads a slot. apply: into the live game; replay: back to the title and
// play the save's recorded input; neither: only make the snapshot current.
// The file is read into the snapshot and checked whole before anything of
// the live game changes. True when the snapshot is current or was applied.
bool LoadGame(const std::string& prefix, int32_t slot, bool apply, bool replay);
// Reads the title and the save version at the cursor; a save of another game
// or of a newer engine is renamed aside and reported (false). The engine's
// own files are never renamed: their load fails with the engine's report.
bool CheckSaveIdentity();
// Renames a damaged save file to ".broken" (with "x" added while that name
// is taken) and reports it; the engine's own files stay, with the engine's
// report.
void MarkSaveBroken(const std::string& name);
