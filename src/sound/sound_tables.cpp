/*
 * Holds the helpers the sound manager's files share: bounded reads of the sound entries in the
 * system database (type kind + 1), clamped arithmetic for frequencies, levels and fade ticks, and
 * lookups between numbers and handles. A handle can be held at once by a number, a by-name table,
 * the SE queue or a channel. ReleaseFinished deletes it either through the number that holds it or
 * once referenced finds no holder left.
 */
#include "sound/sound_tables.h"

#include <algorithm>

#include "base/engine_state.h"
#include "platform/audio/snd.h"
#include "platform/system/sys.h"
#include "sound/sound_device.h"
#include "sound/sound_manager.h"
#include "variables/database.h"

std::map<std::string, KitHandle>& SoundNameTable(int32_t kind) {
    return kind == kSoundSe ? SeNameHandles : BgmBgsNameHandles;
}

int32_t SoundDataCount(int32_t kind) {
    // Kinds 0, 1 and 2 map to database types 1, 2 and 3.
    return SystemDb.DataCount(kind + 1);
}

namespace {

bool entryExists(int32_t kind, int32_t number, int32_t field) {
    // A number counts only from 0 to the type's data count minus 1, and the field must be below
    // the type's field count.
    return number >= 0 && number < SoundDataCount(kind) && field < SystemDb.FieldCount(kind + 1);
}

// Whether anything still refers to the handle: a number, a name, the SE queue or a channel.
bool referenced(const SoundManager& sm, KitHandle handle) {
    // Numbers of all three kinds are searched, not only the kind the handle was loaded for.
    for (const auto& kind : sm.NumberHandles)
        for (const auto& [number, h] : kind)
            if (h == handle) return true;
    for (const auto* table : {&BgmBgsNameHandles, &SeNameHandles})
        for (const auto& [name, h] : *table)
            if (h == handle) return true;
    for (const SeQueueEntry& e : sm.SeQueue)
        if (e.handle == handle) return true;
    for (const MusicChannel* channel : {&sm.Bgm, &sm.Bgs})
        if (handle == channel->Handle || handle == channel->OldHandle) return true;
    return false;
}

}  // namespace

std::string SoundEntryName(int32_t kind, int32_t number) {
    return entryExists(kind, number, kEntryFileName) ? SystemDb.GetString(kind + 1, number, kEntryFileName)
                                                     : std::string();
}

int32_t SoundEntryNumber(int32_t kind, int32_t number, int32_t field) {
    return entryExists(kind, number, field) ? SystemDb.GetNumber(kind + 1, number, field) : 0;
}

bool SoundKindAllowed(int32_t kind) {
    const int32_t setting = SEandBGM;
    // A setting of 1 lets only SE play, 2 only BGM and BGS, and 3 all kinds; any other value, 0
    // for example, silences every kind.
    return kind == kSoundSe ? (setting == 1 || setting == 3) : (setting == 2 || setting == 3);
}

bool SoundDeviceOpen() {
    return HasSoundDevice() > 0;
}

bool ContainsMidiExtension(const std::string& text) {
    return text.find(".mid") != std::string::npos || text.find(".MID") != std::string::npos;
}

bool IsMidiName(const std::string& path) {
    // Example: in "town.mid" the last five characters "n.mid" match; in "a.mid.wav" the last five,
    // "d.wav", do not. A path of five characters or fewer is checked whole.
    return ContainsMidiExtension(path.size() > 5 ? path.substr(path.size() - 5) : path);
}

int32_t HandleValue(const std::map<KitHandle, int32_t>& table, KitHandle handle) {
    auto it = table.find(handle);
    return it == table.end() ? 0 : it->second;
}

int32_t TempoFrequency(const SoundManager& sm, KitHandle handle, int32_t tempo) {
    // The product is taken in 64 bits, so it cannot overflow before the division: 44100 Hz at
    // tempo 150 gives 66150. A handle with no stored frequency gives 0.
    const int64_t frequency = int64_t{HandleValue(sm.BaseFrequency, handle)} * tempo / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(frequency, INT32_MIN, INT32_MAX));
}

int32_t ScaledLevel(int32_t level, int32_t master) {
    // Example: level 80 with master 50 gives 40.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{level} * master / 100, INT32_MIN, INT32_MAX));
}

int32_t TruncatedLevel(double level) {
    return static_cast<int32_t>(std::clamp(level, double{INT32_MIN}, double{INT32_MAX}));
}

int32_t FadeTicks(int32_t fade) {
    // Fade 0 gives 1 tick; fade INT32_MAX stays INT32_MAX instead of overflowing.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{fade} + 1, INT32_MAX));
}

KitHandle NumberHandle(const SoundManager& sm, int32_t kind, int32_t number) {
    auto it = sm.NumberHandles[kind].find(number);
    return it == sm.NumberHandles[kind].end() ? 0 : it->second;
}

int32_t NumberHolding(const SoundManager& sm, int32_t kind, KitHandle handle) {
    const int32_t count = SoundDataCount(kind);
    for (const auto& [number, h] : sm.NumberHandles[kind]) {
        // The map runs in ascending order of number, so once a number reaches the count every
        // later one does too. Negative numbers come first and are skipped.
        if (number >= count) break;
        if (number >= 0 && h == handle) return number;
    }
    return -1;
}

void ClearNumber(SoundManager& sm, int32_t kind, int32_t number) {
    const KitHandle h = NumberHandle(sm, kind, number);
    // The number stays in the map but holds 0, which NumberHandle reads the same as a missing
    // number.
    sm.BaseFrequency[h] = 0;
    sm.NumberHandles[kind][number] = 0;
}

void RemoveFirstByHandle(std::map<std::string, KitHandle>& table, KitHandle handle) {
    // Only the first name holding the handle is removed; any other names keep it.
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->second == handle) {
            table.erase(it);
            return;
        }
    }
}

// One that nothing refers to any more is deleted too, so that by-name sounds
// stopped without a fade do not stay loaded for good.
void ReleaseFinished(SoundManager& sm, int32_t kind, KitHandle handle) {
    const int32_t number = NumberHolding(sm, kind, handle);
    if (number >= 0) {
        // A handle held by a number is stopped and deleted at once. Without such a number,
        // deletion waits until the by-name entry is gone and no other holder is left.
        ClearNumber(sm, kind, number);
        Snd_Stop(handle);
        Sys_DeleteHandle(handle);
    }
    // This runs before the check below, so the name's own entry no longer counts as a holder.
    RemoveFirstByHandle(SoundNameTable(kind), handle);
    if (number < 0 && !referenced(sm, handle)) {
        Snd_Stop(handle);
        Sys_DeleteHandle(handle);
    }
}

int32_t MidiStateOf(const SoundManager& sm, int32_t number) {
    // Example: with 120 entries, number 120 or -1 reads 0.
    if (number < 0 || static_cast<size_t>(number) >= sm.BgmMidiState.size()) return 0;
    return sm.BgmMidiState[static_cast<size_t>(number)];
}
