// What the sound manager's files share: the system database entries of the
// three sound kinds, the loaded handle of a number, and the release of a
// sound once nothing plays it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/system/sys.h"

struct SoundManager;

// Each kind keeps ten spare rows at the end of its type for sounds played by file name.
constexpr int32_t kSoundSpareRows = 10;

// The fields of a sound entry (system database type kind + 1).
enum SoundEntryField : int32_t {
    kEntryFileName = 0,
    kEntryVolume = 1,       // percent; 0 stands for 100 where a play says so
    kEntryTempo = 2,        // percent of the file's own frequency; 0 the file's own
    kEntryLoopOrShift = 3,  // loop start in ms (BGM, BGS), key shift in semitones (MIDI BGM)
};

// The by-name table of a kind: BGM and BGS share one, SE has its own.
std::map<std::string, KitHandle>& SoundNameTable(int32_t kind);
int32_t SoundDataCount(int32_t kind);
// A number outside the type reads as an empty name and 0, so that a script's
// number never reaches past the table.
std::string SoundEntryName(int32_t kind, int32_t number);
int32_t SoundEntryNumber(int32_t kind, int32_t number, int32_t field);

// The "Game.ini" switch lets the kind play.
bool SoundKindAllowed(int32_t kind);
bool SoundDeviceOpen();
// ".mid" or ".MID" anywhere in a text, and within the last five characters of a path.
bool ContainsMidiExtension(const std::string& text);
bool IsMidiName(const std::string& path);

// The value kept for a handle; 0 when there is none.
int32_t HandleValue(const std::map<KitHandle, int32_t>& table, KitHandle handle);
// The frequency of a tempo in percent of the handle's own frequency.
int32_t TempoFrequency(const SoundManager& sm, KitHandle handle, int32_t tempo);
// A percent level scaled by a master volume in percent.
int32_t ScaledLevel(int32_t level, int32_t master);
// A level worked out in floating point, truncated, and held within the
// range of an int32: a level far past full stays at the top.
int32_t TruncatedLevel(double level);
// The ticks of a fade: one more than the fade a play gives; the longest fade
// a script can give stays the longest.
int32_t FadeTicks(int32_t fade);

// The loaded handle of a number; 0 when none.
KitHandle NumberHandle(const SoundManager& sm, int32_t kind, int32_t number);
// The first number below the type's data count that holds the handle, or -1.
int32_t NumberHolding(const SoundManager& sm, int32_t kind, KitHandle handle);
void ClearNumber(SoundManager& sm, int32_t kind, int32_t number);
void RemoveFirstByHandle(std::map<std::string, KitHandle>& table, KitHandle handle);
// A sound that has faded out or finished playing loses its number and its by-name entry.
void ReleaseFinished(SoundManager& sm, int32_t kind, KitHandle handle);
// The MIDI state of a BGM number; a number outside the table (a script's) is not MIDI.
int32_t MidiStateOf(const SoundManager& sm, int32_t number);
