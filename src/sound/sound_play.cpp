// Playing by number and by file name: the entry points of the event commands,
// the map's music and the choice window.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/paths.h"
#include "platform/audio/snd.h"
#include "platform/system/sys.h"
#include "sound/sound_effects.h"
#include "sound/sound_manager.h"
#include "sound/sound_tables.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "variables/database.h"

namespace {

// Decimal value of a line, as the C library reads it.
int32_t lineValue(const std::string& line) {
    return static_cast<int32_t>(std::strtol(line.c_str(), nullptr, 10));
}

// A name played by file name: the file name on the first line, then optional
// lines for the volume, the tempo and the loop start or key shift.
struct NameText {
    std::string fileName;
    std::vector<std::string> values;
};

// False for an empty name or a first line break at position 0 or 1.
bool readNameText(const std::string& name, NameText* out) {
    std::string text;
    for (char c : name)
        if (c != '\r') text += c;
    const size_t firstBreak = text.find('\n');
    if (text.empty() || firstBreak == 0 || firstBreak == 1) return false;
    out->fileName = text.substr(0, firstBreak);
    if (firstBreak == std::string::npos) return true;
    size_t at = firstBreak + 1;
    for (;;) {
        const size_t next = text.find('\n', at);
        out->values.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) return true;
        at = next + 1;
    }
}

}  // namespace

void SoundManager::Play(int32_t kind, int32_t number, int32_t fade, int32_t start, int32_t id) {
    if (kind < 0 || kind > 2) return;
    if (!SoundKindAllowed(kind)) {
        // Only recorded, so that a later save keeps it.
        if (kind != kSoundSe && number > -2) Music(kind).Number() = number;
        return;
    }
    if (number == 65535) number = -1;
    // A fade of -1 would make a fade of no length, which the update divides by.
    if (kind != kSoundSe) fade = std::max(fade, 0);
    if (!MidiPreloaded) PreloadMidi();
    if (!SoundDeviceOpen()) return;
    if (kind == kSoundSe) {
        PlaySoundEffect(*this, number, fade, id);
    } else {
        Music(kind).Play(*this, number, fade, start);
    }
}

int32_t SoundManager::PlayByName(int32_t kind, int32_t fade, int32_t loopOrShift, int32_t volume,
                                 int32_t tempo, int32_t start, const std::string& name) {
    if (kind < 0 || kind > 2) return -1;
    if (name == "INITIALIZE") {
        Play(kSoundBgm, -1, 0, 0, -1);
        Play(kSoundBgs, -1, 0, 0, -1);
        Reinitialise();
        return kNothingLeftToPlay;
    }
    RuntimeStateRecord& rs = Game_RuntimeState;
    const int32_t type = kind + 1;
    rs.LastNameVolume = volume;
    const int32_t base = rs.SoundSlotBase[kind];
    const int32_t row = base + rs.SoundNameSlotNext[kind];
    if (SystemDb.DataCount(type) >= 0 && SystemDb.DataCount(type) <= row)
        SystemDb.SetDataCount(type, row + 1);

    NameText text;
    if (!readNameText(name, &text)) return -1;
    const std::string& fileName = text.fileName;
    if (text.values.size() >= 1) volume = lineValue(text.values[0]);
    if (text.values.size() >= 2) tempo = lineValue(text.values[1]);
    if (text.values.size() >= 3) loopOrShift = lineValue(text.values[2]);
    rs.LastNameVolume = volume;

    const std::string path = DataFolderName + fileName;
    if (start != 0) {
        // Loaded afresh.
        for (auto* table : {&BgmBgsNameHandles, &SeNameHandles}) {
            auto found = table->find(path);
            if (found == table->end()) continue;
            Sys_DeleteHandle(found->second);
            table->erase(found);
        }
    }
    LoadSoundFile(kind, row, fileName);
    const auto& table = SoundNameTable(kind);
    const auto found = table.find(path);
    const KitHandle h = found == table.end() ? 0 : found->second;

    if (kind != kSoundSe && Music(kind).PlaysByName(fileName, h)) {
        Music(kind).ChangeInPlace(*this, fileName, fade, volume, tempo, start);
        return kNothingLeftToPlay;
    }
    if (kind == kSoundSe) {
        const KitHandle present = NumberHandle(*this, kSoundSe, row);
        if (present != 0 && Snd_IsPlaying(present) == 1 &&
            std::find(ReplacedSeHandles.begin(), ReplacedSeHandles.end(), present) == ReplacedSeHandles.end())
            ReplacedSeHandles.push_back(present);
    }
    NumberHandles[kind][row] = h;
    SystemDb.SetString(type, row, kEntryFileName, fileName);
    SystemDb.SetNumber(type, row, kEntryVolume, volume);
    SystemDb.SetNumber(type, row, kEntryTempo, tempo);
    if (kind != kSoundSe) SystemDb.SetNumber(type, row, kEntryLoopOrShift, loopOrShift);
    // The row used before this one gives up its name.
    const int32_t previous = base + (rs.SoundNameSlotNext[kind] + kSoundSpareRows - 1) % kSoundSpareRows;
    if (previous < SystemDb.DataCount(type)) SystemDb.SetString(type, previous, kEntryFileName, "");
    rs.SoundNameSlotNext[kind] = (rs.SoundNameSlotNext[kind] + 1) % kSoundSpareRows;
    return row;
}

void PlaySystemSe(int32_t number) {
    if (number < 0 || SoundEntryName(kSoundSe, number).empty()) return;
    GlobalSoundManager.Play(kSoundSe, number, 0, 0, -1);
}

void PlaySe(int32_t number, int32_t delay) {
    GlobalSoundManager.Play(kSoundSe, number, delay, 0, -1);
}
