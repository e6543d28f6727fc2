#include "sound/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "base/size_limits.h"
#include "data/data_reader.h"
#include "data/game_basic_data.h"
#include "platform/fil.h"
#include "platform/log.h"
#include "platform/snd.h"
#include "platform/sys.h"
#include "platform/whole_file.h"
#include "save/system_state.h"
#include "screen/game_runtime_state.h"
#include "sound/midi_player.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/variable_report.h"

namespace {

constexpr int32_t kSpareRows = 10;
constexpr size_t kLoopScanBytes = 1000;

std::map<std::string, KitHandle>& nameTable(int32_t kind) {
    return kind == 2 ? SeNameHandles : BgmBgsNameHandles;
}

int32_t dataCount(int32_t kind) {
    return SystemDb.DataCount(kind + 1);
}

// The cells of a sound entry. A number outside the type reads as empty, so
// that a script's number never reaches past the table.
bool entryExists(int32_t kind, int32_t number, int32_t field) {
    return number >= 0 && number < dataCount(kind) && field < SystemDb.FieldCount(kind + 1);
}

std::string entryName(int32_t kind, int32_t number) {
    return entryExists(kind, number, 0) ? SystemDb.GetString(kind + 1, number, 0) : std::string();
}

int32_t entryNumber(int32_t kind, int32_t number, int32_t field) {
    return entryExists(kind, number, field) ? SystemDb.GetNumber(kind + 1, number, field) : 0;
}

bool kindAllowed(int32_t kind) {
    const int32_t setting = SoundOutputSetting();
    return kind == 2 ? (setting == 1 || setting == 3) : (setting == 2 || setting == 3);
}

bool hasDevice() {
    return SoundDevicePresent() > 0;
}

bool containsMidiExtension(const std::string& text) {
    return text.find(".mid") != std::string::npos || text.find(".MID") != std::string::npos;
}

// ".mid" or ".MID" within the last five characters.
bool isMidiName(const std::string& path) {
    return containsMidiExtension(path.size() > 5 ? path.substr(path.size() - 5) : path);
}

bool containsImageExtension(const std::string& path) {
    for (const char* ext : {".png", ".PNG", ".jpg", ".JPG"})
        if (path.find(ext) != std::string::npos) return true;
    return false;
}

void setCreateSettings(int32_t kind) {
    // Music is kept compressed and decoded while it plays; effects are decoded once.
    Snd_SetCreateOption(kind == 2 ? 1 : 0);
    Snd_SetCreateDataType(kind == 2 ? 0 : 2);
}

// The whole file through the file layer; false when it cannot be opened. A
// file past the ceiling of sound files, or one that memory cannot hold, reads
// as no bytes: it fails as a file that cannot be decoded does, unreported.
bool readWholeFile(const std::string& path, std::vector<uint8_t>* image) {
    CheckPathLength(path);
    const WholeFileRead read = Fil_ReadWholeFile(path.c_str(), kMaxSoundFileBytes, image);
    if (read == WholeFileRead::TooLarge) Log_Write(("sound: " + path + " is too large to be held\n").c_str());
    return read != WholeFileRead::Missing;
}

int32_t findValue(const std::map<KitHandle, int32_t>& table, KitHandle handle) {
    auto it = table.find(handle);
    return it == table.end() ? 0 : it->second;
}

KitHandle numberHandle(const SoundManager& sm, int32_t kind, int32_t number) {
    auto it = sm.NumberHandles[kind].find(number);
    return it == sm.NumberHandles[kind].end() ? 0 : it->second;
}

void removeFirstByHandle(std::map<std::string, KitHandle>& table, KitHandle handle) {
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->second == handle) {
            table.erase(it);
            return;
        }
    }
}

// The first number below the type's data count that holds the handle, or -1.
int32_t numberHolding(const SoundManager& sm, int32_t kind, KitHandle handle) {
    const int32_t count = dataCount(kind);
    for (const auto& [number, h] : sm.NumberHandles[kind]) {
        if (number >= count) break;
        if (number >= 0 && h == handle) return number;
    }
    return -1;
}

void clearNumber(SoundManager& sm, int32_t kind, int32_t number) {
    const KitHandle h = numberHandle(sm, kind, number);
    sm.BaseFrequency[h] = 0;
    sm.NumberHandles[kind][number] = 0;
}

bool referenced(const SoundManager& sm, KitHandle handle) {
    for (const auto& kind : sm.NumberHandles)
        for (const auto& [number, h] : kind)
            if (h == handle) return true;
    for (const auto* table : {&BgmBgsNameHandles, &SeNameHandles})
        for (const auto& [name, h] : *table)
            if (h == handle) return true;
    for (const SeQueueEntry& e : sm.SeQueue)
        if (e.handle == handle) return true;
    return handle == sm.BgmHandle || handle == sm.BgsHandle || handle == sm.OldBgmHandle ||
           handle == sm.OldBgsHandle;
}

// A sound that has faded out or finished playing loses its number, then its
// by-name entry. One that nothing refers to any more is deleted too, so
// that by-name sounds stopped without a fade do not stay loaded for good.
void releaseFinished(SoundManager& sm, int32_t kind, KitHandle handle) {
    const int32_t number = numberHolding(sm, kind, handle);
    if (number >= 0) {
        clearNumber(sm, kind, number);
        Snd_Stop(handle);
        Sys_DeleteHandle(handle);
    }
    removeFirstByHandle(nameTable(kind), handle);
    if (number < 0 && !referenced(sm, handle)) {
        Snd_Stop(handle);
        Sys_DeleteHandle(handle);
    }
}

void reportLoadError(const std::string& message, const std::string& location, const std::string& detail) {
    ReportError(true, message, location, detail);
}

// Decimal value of a line, as the C library reads it.
int32_t lineValue(const std::string& line) {
    return static_cast<int32_t>(std::strtol(line.c_str(), nullptr, 10));
}

// The MIDI state of a BGM number; a number outside the table (a script's) is not MIDI.
int32_t midiStateOf(const SoundManager& sm, int32_t number) {
    if (number < 0 || static_cast<size_t>(number) >= sm.BgmMidiState.size()) return 0;
    return sm.BgmMidiState[static_cast<size_t>(number)];
}

}  // namespace

SoundManager::SoundManager() {
    BgmBgsNameHandles.clear();
    SeNameHandles.clear();
}

SoundManager::~SoundManager() {
    Snd_DeleteAll();
    BgmBgsNameHandles.clear();
    SeNameHandles.clear();
}

void SoundManager::SizeSoundLists() {
    BgmMidiState.assign(static_cast<size_t>(std::max(dataCount(0) + 20, 0)), 0);
    VolumeFactor = 2.5;
}

void SoundManager::Reinitialise() {
    BgmMidiState.assign(static_cast<size_t>(std::max(dataCount(0) + 20, 0)), 0);
    ReleaseSounds(true);
    OldBgmHandle = BgmHandle = OldBgsHandle = BgsHandle = 0;
    BgmFadeLeft = BgsFadeLeft = BgmFadeLength = BgsFadeLength = -1;
    BgmVolume = BgsVolume = BgmTempo = BgsTempo = 100;
    BgmIsMidi = false;
    MidiPreloaded = false;
    BgmBgsNameHandles.clear();
    SeNameHandles.clear();
    SeQueue.clear();
    ReplacedSeHandles.clear();
}

bool SoundManager::LoadSound(int32_t kind, int32_t number) {
    if (kind < 0 || kind > 2 || number == -1) return true;
    if (!kindAllowed(kind)) return true;
    if (kind == 0 && midiStateOf(*this, number) == 1) return false;
    if (number >= Game_RuntimeState.SoundSlotBase[kind]) return true;
    setCreateSettings(kind);
    if (numberHandle(*this, kind, number) != 0) return true;
    const std::string name = entryName(kind, number);
    const std::string path = DataPath + name;
    std::vector<uint8_t> image;
    if (!readWholeFile(path, &image)) {
        const std::string detail =
            name.empty()
                ? FormatLocalized(
                      "ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d のファイル名を読み込もうとしましたが空欄です。"
                      "ファイル名を設定してください。",
                      kind + 1, number)
                : FormatLocalized("ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d:%s が見つかりません", kind + 1, number, path.c_str());
        reportLoadError(LocalizedText("音声ファイル読み込みエラー"), ErrorLocationText(), detail);
        return false;
    }
    if (kind != 0 && containsMidiExtension(name)) {
        reportLoadError(LocalizedText(kind == 1 ? "音声ファイル読み込みエラー  BGSにMIDIが設定されています"
                                                : "音声ファイル読み込みエラー　SEにMIDIが設定されています"),
                        ErrorLocationText(), name);
        return false;
    }
    const KitHandle handle = Snd_LoadFromMemory(image.data(), static_cast<int64_t>(image.size()));
    if (handle == -1) return false;
    NumberHandles[kind][number] = handle;
    BaseFrequency[handle] = Snd_GetFrequency(handle);
    if (kind < 2) ReadLoopPoints(handle, image.data(), image.size());
    return true;
}

void SoundManager::LoadSoundFile(int32_t kind, int32_t row, const std::string& fileName) {
    if (kind < 0 || kind > 2 || !hasDevice()) return;
    const std::string path = DataFolderName + fileName;
    const bool midi = kind < 2 && isMidiName(path);
    const auto markMidi = [&](int32_t state) {
        if (kind == 0 && row >= 0 && static_cast<size_t>(row) < BgmMidiState.size())
            BgmMidiState[static_cast<size_t>(row)] = state;
    };
    if (midi) {
        markMidi(1);
    } else {
        markMidi(0);
        if (nameTable(kind).count(path)) return;
    }
    if (containsImageExtension(path)) {
        reportLoadError(LocalizedText("音声ファイル読み込みエラー　強制終了の可能性があります"),
                        ErrorLocationText(),
                        FormatLocalized("ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」は画像ファイルの可能性があります", path.c_str()));
    }
    std::vector<uint8_t> image;
    if (!readWholeFile(path, &image)) {
        if (!path.empty())
            reportLoadError(LocalizedText("音声ファイル読み込みエラー"), "",
                            FormatLocalized("ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」が見つかりません\n", path.c_str()));
        return;
    }
    MidiPlayer& player = MidiPlayer::Instance();
    if (midi && kind == 0) {
        player.AddListFromMemory(image.data(), static_cast<int64_t>(image.size()), row + 1);
        return;
    }
    if (kind == 0) player.DeleteListItem(row + 1);
    setCreateSettings(kind);
    const KitHandle handle = Snd_LoadFromMemory(image.data(), static_cast<int64_t>(image.size()));
    if (handle == -1) return;
    nameTable(kind)[path] = handle;
    BaseFrequency[handle] = Snd_GetFrequency(handle);
    if (kind == 0) ReadLoopPoints(handle, image.data(), image.size());
}

void SoundManager::RestoreByName(int32_t kind, int32_t row, const std::string& fileName) {
    LoadSoundFile(kind, row, fileName);
    if (kind < 0 || kind > 2) return;
    auto& table = nameTable(kind);
    auto found = table.find(DataFolderName + fileName);
    NumberHandles[kind][row] = found == table.end() ? 0 : found->second;
    // The next by-name sound takes the following spare row; the count wraps
    // like a play by name, so that loads never walk out of the ten rows.
    int32_t& next = Game_RuntimeState.SoundNameSlotNext[kind];
    next = (next + 1) % kSpareRows;
}

void SoundManager::ReadLoopPoints(KitHandle handle, const uint8_t* image, size_t size) {
    const size_t scan = std::min(size, kLoopScanBytes);
    int64_t start = 0, length = 0;
    const auto readAt = [&](size_t at) {
        int64_t value = 0;
        while (at < scan && image[at] >= '0' && image[at] <= '9' && value < INT32_MAX)
            value = value * 10 + (image[at++] - '0');
        return std::min<int64_t>(value, INT32_MAX);
    };
    static const std::string kStart = "LOOPSTART=";
    static const std::string kLength = "LOOPLENGTH=";
    for (size_t i = 0; i < scan; ++i) {
        if (i + kStart.size() <= scan && std::equal(kStart.begin(), kStart.end(), image + i))
            start = readAt(i + kStart.size());
        if (i + kLength.size() <= scan && std::equal(kLength.begin(), kLength.end(), image + i))
            length = readAt(i + kLength.size());
    }
    if (start != 0) LoopStartSample[handle] = static_cast<int32_t>(start);
    if (length != 0)
        LoopEndSample[handle] = static_cast<int32_t>(std::min<int64_t>(start + length, INT32_MAX));
}

void SoundManager::PreloadMidi() {
    if (BgmMidiState.empty()) SizeSoundLists();
    MidiPlayer& player = MidiPlayer::Instance();
    const int32_t end = std::min(Game_RuntimeState.SoundSlotBase[0], dataCount(0));
    for (int32_t n = 0; n < end && static_cast<size_t>(n) < BgmMidiState.size(); ++n) {
        const std::string name = entryName(0, n);
        if (!isMidiName(name)) continue;
        const std::string path = DataFolderName + name;
        CheckPathLength(path);
        const KitHandle file = Fil_OpenRead(path.c_str());
        if (file <= 0) {
            reportLoadError(
                LocalizedText("MIDI読み込みエラー"), "",
                FormatLocalized("[初期化]MIDIファイル Type%d-%d:%s が見つかりません\n", 1, n, name.c_str()));
            BgmMidiState[static_cast<size_t>(n)] = -1;
            continue;
        }
        Sys_DeleteHandle(file);
        if (MidiAvailable) {
            std::vector<uint8_t> image;
            if (readWholeFile(path, &image))
                player.AddListFromMemory(image.data(), static_cast<int64_t>(image.size()), n + 1);
        }
        BgmMidiState[static_cast<size_t>(n)] = 1;
    }
    MidiPreloaded = true;
}

void SoundManager::ReleaseHandle(int32_t kind, KitHandle handle) {
    if (handle == 0) return;
    if (kind == 0 && handle == BgmHandle) return;
    if (kind == 1 && handle == BgsHandle) return;
    if (kind == 2) {
        for (const SeQueueEntry& e : SeQueue)
            if (e.handle == handle) return;
    }
    const int32_t number = numberHolding(*this, kind, handle);
    if (number >= 0) {
        BaseFrequency[handle] = 0;
        NumberHandles[kind][number] = 0;
        Snd_Stop(handle);
        Sys_DeleteHandle(handle);
    }
    removeFirstByHandle(nameTable(kind), handle);
}

bool SoundManager::UnloadSound(int32_t kind, int32_t number) {
    if (kind < 0 || kind > 2 || number < 0) return false;
    const KitHandle handle = numberHandle(*this, kind, number);
    if (handle == 0 || handle == BgmHandle || handle == BgsHandle) return false;
    Snd_Stop(handle);
    Sys_DeleteHandle(handle);
    BaseFrequency[handle] = 0;
    NumberHandles[kind][number] = 0;
    if (number >= Game_RuntimeState.SoundSlotBase[kind]) {
        auto& table = nameTable(kind);
        auto found = table.find(DataFolderName + entryName(kind, number));
        if (found != table.end()) {
            Snd_Stop(found->second);
            Sys_DeleteHandle(found->second);
            table.erase(found);
        }
    }
    return true;
}

void SoundManager::ReleaseSounds(bool all) {
    for (int32_t kind = 0; kind < 3; ++kind) {
        const int32_t count = dataCount(kind);
        for (auto& [number, handle] : NumberHandles[kind]) {
            if (number < 0 || number >= count || handle == 0) continue;
            const KitHandle h = handle;
            if (!all) {
                if (Snd_IsPlaying(h) != 0) continue;
                if (kind == 2 && std::any_of(SeQueue.begin(), SeQueue.end(),
                                             [&](const SeQueueEntry& e) { return e.handle == h; }))
                    continue;
            }
            Sys_DeleteHandle(h);
            BaseFrequency[h] = 0;
            handle = 0;
            auto& table = nameTable(kind);
            for (auto it = table.begin(); it != table.end();)
                it = it->second == h ? table.erase(it) : std::next(it);
        }
    }
    if (all) {
        Snd_DeleteAll();
        BgmBgsNameHandles.clear();
        SeNameHandles.clear();
    }
}

// ---- playing ----

namespace {

int32_t volumeOrFull(int32_t volume) {
    return volume == 0 ? 100 : volume;
}

// The fields of one music channel, BGM or BGS, in the manager and in the saved state.
struct Channel {
    int32_t kind;
    KitHandle& handle;
    KitHandle& oldHandle;
    int32_t& fadeLeft;
    int32_t& fadeLength;
    int32_t& volume;
    int32_t& oldVolume;
    int32_t& fadeFromVolume;
    int32_t& tempo;
    int32_t& number;  // the current number in SystemState
    std::string& fileName;
    int32_t& entryVolume;
    int32_t& entryTempo;
    int32_t& field3;
    int32_t& baseVolume;
    int32_t master;
};

Channel channelOf(SoundManager& sm, int32_t kind) {
    SystemStateRecord& s = SystemState;
    RuntimeStateRecord& rs = Game_RuntimeState;
    if (kind == 0)
        return {0,
                sm.BgmHandle,
                sm.OldBgmHandle,
                sm.BgmFadeLeft,
                sm.BgmFadeLength,
                sm.BgmVolume,
                sm.OldBgmVolume,
                sm.BgmFadeFromVolume,
                sm.BgmTempo,
                s.BgmNumber,
                s.BgmFileName,
                s.BgmEntryVolume,
                s.BgmEntryTempo,
                s.BgmField3,
                rs.BgmBaseVolume,
                s.MasterVolumeBgm};
    return {1,
            sm.BgsHandle,
            sm.OldBgsHandle,
            sm.BgsFadeLeft,
            sm.BgsFadeLength,
            sm.BgsVolume,
            sm.OldBgsVolume,
            sm.BgsFadeFromVolume,
            sm.BgsTempo,
            s.BgsNumber,
            s.BgsFileName,
            s.BgsEntryVolume,
            s.BgsEntryTempo,
            s.BgsField3,
            rs.BgsBaseVolume,
            s.MasterVolumeBgs};
}

// Number -1: the channel fades out over the fade; with no fade the number's
// handle is let go at once (and deleted when it is no by-name row).
void stopChannel(SoundManager& sm, Channel& ch, int32_t fade) {
    ch.oldVolume = ch.volume;
    ch.volume = 0;
    if (fade == 0) {
        const KitHandle h = numberHandle(sm, ch.kind, ch.number);
        if (h != 0) {
            clearNumber(sm, ch.kind, ch.number);
            if (ch.number < Game_RuntimeState.SoundSlotBase[ch.kind]) Sys_DeleteHandle(h);
        }
    }
    ch.number = -1;
    ch.handle = 0;
    ch.fadeLeft = ch.fadeLength = fade + 1;
    ch.fadeFromVolume = 0;
    ch.fileName.clear();
}

// A sound that did not load: the level is the entry's as stored.
void recordLoadFailure(Channel& ch, int32_t fadeLength, int32_t volume, int32_t field3) {
    ch.fadeLeft = ch.fadeLength = fadeLength;
    ch.volume = volume;
    ch.entryVolume = volume;
    ch.entryTempo = ch.tempo;
    ch.field3 = field3;
}

// Field 3 in milliseconds, else the file's own loop start, else the top.
void setLoopStart(const SoundManager& sm, KitHandle h, int32_t field3) {
    if (field3 != 0) {
        Snd_SetLoopStartTime(h, field3);
    } else if (const int32_t loopStart = findValue(sm.LoopStartSample, h); loopStart != 0) {
        Snd_SetLoopStartSample(h, loopStart);
    } else {
        Snd_SetLoopStartTime(h, 0);
    }
}

// The entry's tempo when it is given, else the file's own frequency.
void applyTempo(const SoundManager& sm, Channel& ch, KitHandle h, int32_t tempo, bool given) {
    if (given) {
        ch.tempo = tempo;
        Snd_SetFrequency(h, static_cast<int>(int64_t{findValue(sm.BaseFrequency, h)} * tempo / 100));
    } else {
        ch.tempo = 100;
        Snd_SetFrequency(h, -1);
    }
}

void recordPlayed(Channel& ch, int32_t number, int32_t entryVolume, int32_t field3) {
    ch.fileName = entryName(ch.kind, number);
    ch.entryVolume = entryVolume;
    ch.entryTempo = ch.tempo;
    ch.field3 = field3;
}

void playMidiBgm(SoundManager& sm, Channel& ch, int32_t number, int32_t fadeLength, int32_t start) {
    MidiPlayer& midi = MidiPlayer::Instance();
    sm.BgmIsMidi = true;
    ch.oldVolume = ch.volume;
    ch.handle = 0;
    midi.SetMasterVolume(-127);
    const int32_t tempo = entryNumber(0, number, 2);
    ch.tempo = tempo == 0 ? 100 : tempo;
    midi.SetMasterTempo(ch.tempo * 0.01);
    const int32_t v = volumeOrFull(entryNumber(0, number, 1));
    ch.baseVolume = v;
    ch.volume = v * ch.master / 100;
    ch.fadeFromVolume = 0;
    ch.fadeLeft = ch.fadeLength = fadeLength;
    sm.BgmMidiList = number + 1;
    midi.Play(sm.BgmMidiList, start, std::clamp(entryNumber(0, number, 3), -24, 24));
    if (ch.volume == 0) {
        midi.Pause();
        Game_RuntimeState.MidiPaused = 1;
    } else {
        Game_RuntimeState.MidiPaused = 0;
    }
    recordPlayed(ch, number, v, 0);
}

void playBgm(SoundManager& sm, int32_t number, int32_t fade, int32_t start) {
    Channel ch = channelOf(sm, 0);
    MidiPlayer& midi = MidiPlayer::Instance();
    if (number == ch.number) {
        if (number < 0) return;
        if (start != 0) {
            if (sm.BgmIsMidi) {
                midi.Stop();
                midi.Play(sm.BgmMidiList, start, 0);
            } else {
                Snd_Stop(ch.handle);
                Snd_SetPositionTime(ch.handle, start);
                Snd_Play(ch.handle, 3, 0);
            }
        }
        ch.baseVolume = volumeOrFull(entryNumber(0, number, 1));
        return;
    }
    if (ch.oldHandle != 0 && numberHandle(sm, 0, number) != ch.oldHandle) {
        Snd_SetVolume255(ch.oldHandle, 0);
        sm.ReleaseHandle(0, ch.oldHandle);
    }
    if (sm.OldBgmIsMidi && !sm.BgmIsMidi) {
        midi.Stop();
        Sys_Wait(1);
    }
    sm.OldBgmIsMidi = sm.BgmIsMidi;
    ch.oldHandle = ch.handle;
    const int32_t fadeLength = fade + 1;
    if (number == -1) {
        sm.BgmIsMidi = false;
        stopChannel(sm, ch, fade);
        return;
    }
    ch.number = number;
    if (number < -1) return;
    if (midiStateOf(sm, number) == 1) {
        if (MidiAvailable) playMidiBgm(sm, ch, number, fadeLength, start);
        return;
    }
    if (midiStateOf(sm, number) == -1) return;
    sm.BgmIsMidi = false;
    // Takes the old BGM out of the by-name table while its handle stays for the fade-out.
    if (ch.oldHandle != 0) sm.ReleaseHandle(1, ch.oldHandle);
    const int32_t volume = entryNumber(0, number, 1);
    const int32_t tempo = entryNumber(0, number, 2);
    const int32_t field3 = entryNumber(0, number, 3);
    if (!sm.LoadSound(0, number)) {
        recordLoadFailure(ch, fadeLength, volume, field3);
        return;
    }
    const KitHandle h = numberHandle(sm, 0, number);
    if (h == 0) {
        ch.number = -1;
        ch.oldVolume = ch.volume;
        ch.volume = 0;
        ch.handle = 0;
        ch.fadeFromVolume = 0;
        ch.baseVolume = 0;
        ch.fileName.clear();
        return;
    }
    ch.handle = h;
    ch.oldVolume = ch.volume;
    const int32_t v = volumeOrFull(volume);
    ch.baseVolume = v;
    ch.volume = v * ch.master / 100;
    ch.fadeFromVolume = 0;
    ch.fadeLeft = ch.fadeLength = fadeLength;
    setLoopStart(sm, h, field3);
    if (const int32_t loopEnd = findValue(sm.LoopEndSample, h); loopEnd != 0)
        Snd_SetLoopEndSample(h, loopEnd);
    applyTempo(sm, ch, h, tempo, tempo > 0);
    if (h != ch.oldHandle) Snd_SetVolume255(h, 0);
    if (start >= 1) {
        Snd_SetPositionTime(h, start);
        Snd_Play(h, 3, 0);
    } else if (h != ch.oldHandle) {
        Snd_Play(h, 3, 1);
    }
    recordPlayed(ch, number, v, field3);
}

// A BGS that has nothing to play stops where it stands.
void stopBgsSilently(Channel& ch, int32_t fadeLength) {
    ch.number = -1;
    ch.oldVolume = ch.volume;
    ch.volume = 0;
    ch.handle = 0;
    ch.fadeLeft = ch.fadeLength = fadeLength;
    ch.fadeFromVolume = 0;
    ch.baseVolume = ch.entryVolume;
    ch.fileName.clear();
}

void playBgs(SoundManager& sm, int32_t number, int32_t fade, int32_t start) {
    Channel ch = channelOf(sm, 1);
    if (number == ch.number) return;
    if (ch.oldHandle != 0 && (number == -1 || (number >= 0 && numberHandle(sm, 1, number) != ch.oldHandle))) {
        Snd_SetVolume255(ch.oldHandle, 0);
        sm.ReleaseHandle(1, ch.oldHandle);
    }
    ch.oldHandle = ch.handle;
    const int32_t fadeLength = fade + 1;
    if (number == -1) {
        stopChannel(sm, ch, fade);
        return;
    }
    if (number < -1) {
        stopBgsSilently(ch, fadeLength);
        return;
    }
    const int32_t volume = entryNumber(1, number, 1);
    const int32_t tempo = entryNumber(1, number, 2);
    const int32_t field3 = entryNumber(1, number, 3);
    if (!sm.LoadSound(1, number)) {
        recordLoadFailure(ch, fadeLength, volume, field3);
        return;
    }
    const KitHandle h = numberHandle(sm, 1, number);
    if (h == 0) {
        stopBgsSilently(ch, fadeLength);
        return;
    }
    ch.number = number;
    ch.handle = h;
    ch.oldVolume = ch.volume;
    const int32_t v = volumeOrFull(volume);
    ch.fadeFromVolume = 0;
    ch.volume = std::max(1, v * ch.master / 100);
    ch.fadeLeft = ch.fadeLength = fadeLength;
    ch.baseVolume = v;
    setLoopStart(sm, h, field3);
    applyTempo(sm, ch, h, tempo, tempo != 0);
    if (start >= 1) {
        Snd_SetPositionTime(h, start);
        Snd_Play(h, 3, 0);
    } else {
        Snd_Play(h, 3, 1);
    }
    Snd_SetVolume255(h, 0);
    recordPlayed(ch, number, volume, field3);
}

void playSe(SoundManager& sm, int32_t number, int32_t delay, int32_t id) {
    if (number <= -1) {
        if (delay == 0) {
            sm.StopSe(id);
        } else {
            sm.SeQueue.push_back({-1, delay, id});
        }
        return;
    }
    const int32_t master = SystemState.MasterVolumeSe;
    if (master <= 0) return;
    sm.LoadSound(2, number);
    const KitHandle loaded = numberHandle(sm, 2, number);
    // A sound that did not load is not queued: its failed duplicate would read as a stop of its id.
    if (loaded <= 0) return;
    const KitHandle h = id != 0 ? Snd_Duplicate(loaded) : loaded;
    if (h <= 0) return;
    sm.SeQueue.push_back({h, delay, id});
    const int32_t volume = entryNumber(2, number, 1);
    const int32_t v = volume != 0 ? std::max(1, volume * master / 100) : master;
    Snd_SetVolume255(h, static_cast<int>(v * sm.VolumeFactor));
    const int32_t tempo = entryNumber(2, number, 2);
    Snd_SetFrequency(
        h, tempo != 0 ? static_cast<int>(int64_t{findValue(sm.BaseFrequency, loaded)} * tempo / 100) : -1);
}

}  // namespace

void SoundManager::Play(int32_t kind, int32_t number, int32_t fade, int32_t start, int32_t id) {
    if (kind < 0 || kind > 2) return;
    if (!kindAllowed(kind)) {
        if (kind == 0 && number > -2) SystemState.BgmNumber = number;
        if (kind == 1 && number > -2) SystemState.BgsNumber = number;
        return;
    }
    if (number == 65535) number = -1;
    // A fade of -1 would make a fade of no length, which the update divides by.
    if (kind < 2) fade = std::max(fade, 0);
    if (!MidiPreloaded) PreloadMidi();
    if (!hasDevice()) return;
    if (kind == 0) playBgm(*this, number, fade, start);
    if (kind == 1) playBgs(*this, number, fade, start);
    if (kind == 2) playSe(*this, number, fade, id);
}

int32_t SoundManager::PlayByName(int32_t kind, int32_t fade, int32_t loopOrShift, int32_t volume,
                                 int32_t tempo, int32_t start, const std::string& name) {
    if (kind < 0 || kind > 2) return -1;
    if (name == "INITIALIZE") {
        Play(0, -1, 0, 0, -1);
        Play(1, -1, 0, 0, -1);
        Reinitialise();
        return -10;
    }
    RuntimeStateRecord& rs = Game_RuntimeState;
    const int32_t type = kind + 1;
    rs.LastNameVolume = volume;
    const int32_t base = rs.SoundSlotBase[kind];
    const int32_t row = base + rs.SoundNameSlotNext[kind];
    if (SystemDb.DataCount(type) >= 0 && SystemDb.DataCount(type) <= row)
        SystemDb.SetDataCount(type, row + 1);

    std::string text;
    for (char c : name)
        if (c != '\r') text += c;
    const size_t firstBreak = text.find('\n');
    if (text.empty() || firstBreak == 0 || firstBreak == 1) return -1;
    const std::string fileName = text.substr(0, firstBreak);
    if (firstBreak != std::string::npos) {
        std::vector<std::string> lines;
        size_t at = firstBreak + 1;
        for (;;) {
            const size_t next = text.find('\n', at);
            lines.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
            if (next == std::string::npos) break;
            at = next + 1;
        }
        if (lines.size() >= 1) volume = lineValue(lines[0]);
        if (lines.size() >= 2) tempo = lineValue(lines[1]);
        if (lines.size() >= 3) loopOrShift = lineValue(lines[2]);
    }
    rs.LastNameVolume = volume;

    const std::string path = DataFolderName + fileName;
    if (start != 0) {
        for (auto* table : {&BgmBgsNameHandles, &SeNameHandles}) {
            auto found = table->find(path);
            if (found == table->end()) continue;
            Sys_DeleteHandle(found->second);
            table->erase(found);
        }
    }
    LoadSoundFile(kind, row, fileName);
    const auto& table = nameTable(kind);
    const auto found = table.find(path);
    const KitHandle h = found == table.end() ? 0 : found->second;

    if (kind == 0) {
        const bool same = isMidiName(path) ? fileName == SystemState.BgmFileName : (h != 0 && h == BgmHandle);
        if (same) {
            BgmFadeLeft = BgmFadeLength = std::max(1, fade + 1);
            BgmFadeFromVolume = OldBgmVolume = BgmVolume;
            BgmTempo = tempo;
            BgmVolume = volume * SystemState.MasterVolumeBgm / 100;
            if (isMidiName(path)) {
                MidiPlayer& midi = MidiPlayer::Instance();
                midi.SetMasterTempo(tempo * 0.01);
                if (start != 0) {
                    midi.Stop();
                    midi.Play(BgmMidiList, start, 0);
                }
            } else {
                if (start != 0) {
                    Snd_Stop(BgmHandle);
                    Snd_SetPositionTime(BgmHandle, start);
                    Snd_Play(BgmHandle, 3, 0);
                }
                Snd_SetFrequency(
                    BgmHandle, static_cast<int>(int64_t{findValue(BaseFrequency, BgmHandle)} * tempo / 100));
            }
            SystemState.BgmEntryVolume = volume;
            SystemState.BgmEntryTempo = BgmTempo;
            return -10;
        }
    }
    if (kind == 1 && h == BgsHandle) {
        BgsFadeLeft = BgsFadeLength = std::max(1, fade + 1);
        BgsFadeFromVolume = OldBgsVolume = BgsVolume;
        BgsTempo = tempo;
        BgsVolume = volume * SystemState.MasterVolumeBgs / 100;
        Snd_SetFrequency(BgsHandle,
                         static_cast<int>(int64_t{findValue(BaseFrequency, BgsHandle)} * tempo / 100));
        SystemState.BgsEntryVolume = volume;
        SystemState.BgsEntryTempo = BgsTempo;
        return -10;
    }
    if (kind == 2) {
        const KitHandle present = numberHandle(*this, 2, row);
        if (present != 0 && Snd_IsPlaying(present) == 1 &&
            std::find(ReplacedSeHandles.begin(), ReplacedSeHandles.end(), present) == ReplacedSeHandles.end())
            ReplacedSeHandles.push_back(present);
    }
    NumberHandles[kind][row] = h;
    SystemDb.SetString(type, row, 0, fileName);
    SystemDb.SetNumber(type, row, 1, volume);
    SystemDb.SetNumber(type, row, 2, tempo);
    if (kind < 2) SystemDb.SetNumber(type, row, 3, loopOrShift);
    const int32_t previous = base + (rs.SoundNameSlotNext[kind] + kSpareRows - 1) % kSpareRows;
    if (previous < SystemDb.DataCount(type)) SystemDb.SetString(type, previous, 0, "");
    rs.SoundNameSlotNext[kind] = (rs.SoundNameSlotNext[kind] + 1) % kSpareRows;
    return row;
}

void SoundManager::StopSe(int32_t id) {
    for (auto it = SeQueue.begin(); it != SeQueue.end();) {
        if (id != -1 && it->id != id) {
            ++it;
            continue;
        }
        Snd_Stop(it->handle);
        if (it->id != 0) Sys_DeleteHandle(it->handle);
        it = SeQueue.erase(it);
    }
    if (id != 0 && id != -1) return;
    const int32_t count = dataCount(2);
    for (const auto& [number, handle] : NumberHandles[2]) {
        if (number >= count) break;
        if (number >= 0 && handle != 0) Snd_Stop(handle);
    }
    for (KitHandle h : ReplacedSeHandles)
        if (Snd_IsPlaying(h) != 0) Snd_Stop(h);
    ReplacedSeHandles.clear();
}

// ---- the per-frame update ----

int32_t VolumeCurve(int32_t level) {
    if (LoadedBasicData.DataVersion > 210) return level < -110 ? level - (level + 110) / 2 : level;
    return level <= 0 ? level / 2 : level;
}

namespace {

int32_t midiFadeOutLevel(int32_t oldVolume, int32_t c, int32_t t) {
    return VolumeCurve(static_cast<int32_t>((oldVolume - 110) * 1.27 - (t - c) * 127 / t));
}

int32_t sampledFadeOutVolume(const SoundManager& sm, int32_t oldVolume, int32_t c, int32_t t) {
    return static_cast<int32_t>(static_cast<int32_t>(static_cast<double>(c) / t * oldVolume) *
                                sm.VolumeFactor);
}

int32_t sampledFadeInVolume(const SoundManager& sm, int32_t volume, int32_t from, int32_t c, int32_t t) {
    const int32_t level = static_cast<int32_t>(static_cast<double>(t - c) / t * volume) + c * from / t;
    return static_cast<int32_t>(level * sm.VolumeFactor);
}

void fadeOutOldMidi(const SoundManager& sm, int32_t c, int32_t t) {
    MidiPlayer& midi = MidiPlayer::Instance();
    midi.SetMasterVolume(midiFadeOutLevel(sm.OldBgmVolume, c, t));
    if (c == 0) midi.Stop();
}

void fadeOutOldSampled(const SoundManager& sm, KitHandle old, int32_t oldVolume, int32_t c, int32_t t) {
    Snd_SetVolume255(old, sampledFadeOutVolume(sm, oldVolume, c, t));
    if (c == 0) Snd_Stop(old);
}

int32_t countDown(int32_t c) {
    return c <= 0 ? -1 : std::max(0, c - TicksPerFrame);
}

// Moves one channel's cross-fade by a frame. Only the BGM has MIDI; for the
// BGS both flags are false.
void updateChannel(SoundManager& sm, Channel& ch, bool oldIsMidi, bool isMidi) {
    if (ch.fadeLeft == -1) return;
    int32_t c = ch.fadeLeft;
    int32_t t = ch.fadeLength;
    // A fade of no length is no fade: it ends in this update.
    if (t <= 0) {
        t = 1;
        c = 0;
    }
    RuntimeStateRecord& rs = Game_RuntimeState;
    MidiPlayer& midi = MidiPlayer::Instance();
    const auto fadeOutOld = [&] {
        if (oldIsMidi) {
            fadeOutOldMidi(sm, c, t);
        } else {
            fadeOutOldSampled(sm, ch.oldHandle, ch.oldVolume, c, t);
        }
    };
    if (ch.number == -1) {
        fadeOutOld();
    } else {
        if (oldIsMidi && isMidi) {
            // MIDI to MIDI: the player switched songs already.
        } else if (!oldIsMidi && ch.oldHandle == ch.handle) {
            ch.oldHandle = 0;
        } else if (oldIsMidi || ch.oldHandle != 0) {
            fadeOutOld();
        }
        if (isMidi) {
            if ((ch.volume == 0 || ch.master == 0) && c == 0) {
                if (!rs.MidiPaused) midi.Pause();
                rs.MidiPaused = 1;
            } else {
                if (rs.MidiPaused && ch.volume != 0) {
                    rs.MidiPaused = 0;
                    midi.Restart();
                }
                const double level = static_cast<double>(t - c) / t * ch.volume + c * ch.fadeFromVolume / t;
                midi.SetMasterVolume(VolumeCurve(static_cast<int32_t>((level - 110) * 1.27)));
            }
        } else if (ch.handle != 0) {
            Snd_SetVolume255(ch.handle, sampledFadeInVolume(sm, ch.volume, ch.fadeFromVolume, c, t));
        }
    }
    if (c == 0 && ch.oldHandle != 0 && ch.oldHandle != ch.handle) {
        const KitHandle old = ch.oldHandle;
        ch.oldHandle = 0;
        releaseFinished(sm, ch.kind, old);
    }
    if (c == 0) ch.oldHandle = 0;
    ch.fadeLeft = countDown(c);
}

void updateSeQueue(SoundManager& sm) {
    for (size_t i = 0; i < sm.SeQueue.size(); ++i) {
        const SeQueueEntry e = sm.SeQueue[i];
        if (Snd_IsPlaying(e.handle) != 1) Snd_Stop(e.handle);
        if (e.delay != 0) continue;
        if (e.handle == -1) {
            sm.StopSe(e.id);
            break;
        }
        Snd_Play(e.handle, 1, 1);
    }
    for (size_t i = 0; i < sm.SeQueue.size();) {
        SeQueueEntry& e = sm.SeQueue[i];
        if (e.delay < 0 && Snd_IsPlaying(e.handle) != 1) {
            const SeQueueEntry done = e;
            if (done.id != 0) {
                Snd_Stop(done.handle);
                Sys_DeleteHandle(done.handle);
            }
            sm.SeQueue.erase(sm.SeQueue.begin() + static_cast<std::ptrdiff_t>(i));
            const bool stillQueued =
                std::any_of(sm.SeQueue.begin(), sm.SeQueue.end(),
                            [&](const SeQueueEntry& other) { return other.handle == done.handle; });
            if (done.handle != 0 && !stillQueued) {
                const int32_t number = numberHolding(sm, 2, done.handle);
                if (number >= 0) {
                    clearNumber(sm, 2, number);
                    Snd_Stop(done.handle);
                    Sys_DeleteHandle(done.handle);
                }
                removeFirstByHandle(SeNameHandles, done.handle);
            }
            continue;
        }
        e.delay = e.delay > 0 ? std::max(0, e.delay - TicksPerFrame) : -1;
        ++i;
    }
}

}  // namespace

void SoundManager::Update() {
    VolumeFactor = LoadedBasicData.DataVersion > 210 ? 2.5 : 1.0;
    Channel bgm = channelOf(*this, 0);
    updateChannel(*this, bgm, OldBgmIsMidi, BgmIsMidi);
    Channel bgs = channelOf(*this, 1);
    updateChannel(*this, bgs, false, false);
    updateSeQueue(*this);
}

void PlaySystemSe(int32_t number) {
    if (number < 0 || entryName(2, number).empty()) return;
    GlobalSoundManager.Play(2, number, 0, 0, -1);
}
