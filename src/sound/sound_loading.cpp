// Loading sounds by number and by file name, the loop points of a file, the
// MIDI preload, and the ways handles are let go.
#include <algorithm>
#include <cstdlib>
#include <set>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "base/size_limits.h"
#include "data/data_reader.h"
#include "platform/audio/snd.h"
#include "platform/files/fil.h"
#include "platform/files/log.h"
#include "platform/system/sys.h"
#include "sound/midi_player.h"
#include "sound/sound_manager.h"
#include "sound/sound_tables.h"
#include "state/game_runtime_state.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/variable_report.h"

namespace {

constexpr size_t kLoopScanBytes = 1000;

bool containsImageExtension(const std::string& path) {
    for (const char* ext : {".png", ".PNG", ".jpg", ".JPG"})
        if (path.find(ext) != std::string::npos) return true;
    return false;
}

void setCreateSettings(int32_t kind) {
    // Music is kept compressed and decoded while it plays; effects are decoded once.
    Snd_SetCreateOption(kind == kSoundSe ? 1 : 0);
    Snd_SetCreateDataType(kind == kSoundSe ? 0 : 2);
}

void logTooLarge(const std::string& path) {
    Log_Write(("sound: " + path + " is too large to be held\n").c_str());
}

// The whole file through the file layer; false when it cannot be opened. A
// file past the ceiling of its kind (MIDI songs have their own, far lower),
// or one that memory cannot hold, reads as no bytes: it fails as a file that
// cannot be decoded does, unreported.
bool readWholeFile(const std::string& path, std::vector<uint8_t>* image, int64_t limit) {
    const WholeFileRead read = ReadWholeDataFile(path, image, limit);
    if (read == WholeFileRead::TooLarge) logTooLarge(path);
    return read != WholeFileRead::Missing;
}

// What the total of sounds held has left.
int64_t soundRoom() {
    return std::max<int64_t>(Snd_HeldBytesLimit() - Snd_HeldBytes(), 0);
}

// Whether a read is a load's first look at its file, whose path length is
// checked (and reported) then, or a read of it again within the same load.
enum class SoundRead { First, Again };

// A sampled sound's file, read as readWholeFile reads it, within what the
// total of sounds held has left: when the file does not fit there, the sounds
// that nothing plays or waits for are let go first, as at a map change.
bool readSoundFile(SoundManager& sm, const std::string& path, std::vector<uint8_t>* image,
                   SoundRead first = SoundRead::First) {
    const int64_t limit = std::min(kMaxSoundFileBytes, soundRoom());
    WholeFileRead read = first == SoundRead::First ? ReadWholeDataFile(path, image, limit)
                                                   : ReadWholeDataFileAgain(path, image, limit);
    if (read == WholeFileRead::TooLarge && soundRoom() < kMaxSoundFileBytes && sm.ReleaseIdleSounds())
        read = ReadWholeDataFileAgain(path, image, std::min(kMaxSoundFileBytes, soundRoom()));
    if (read == WholeFileRead::TooLarge) logTooLarge(path);
    return read != WholeFileRead::Missing;
}

// The sound of a file image read by readSoundFile, or -1. The image is taken.
// A sound decoded whole may hold more than its file: when it finds no room,
// the idle sounds are let go and the file is read and loaded once more.
KitHandle loadSoundImage(SoundManager& sm, const std::string& path, std::vector<uint8_t>& image) {
    KitHandle handle = Snd_LoadFromBytes(std::move(image));
    if (handle == -1 && Snd_LastLoadLackedRoom() && sm.ReleaseIdleSounds() &&
        readSoundFile(sm, path, &image, SoundRead::Again))
        handle = Snd_LoadFromBytes(std::move(image));
    if (handle == -1 && Snd_LastLoadLackedRoom()) logTooLarge(path);
    return handle;
}

// The loop comments of a file image, 0 where it has none.
struct LoopComments {
    int64_t start = 0;
    int64_t length = 0;
};

// The texts count within the first 1000 bytes; their digits run on to the
// first byte that is none, also past those bytes. A number longer than an
// int holds reads as its largest value.
LoopComments readLoopComments(const uint8_t* image, size_t size) {
    const size_t scan = std::min(size, kLoopScanBytes);
    LoopComments found;
    const auto readAt = [&](size_t at) {
        int64_t value = 0;
        while (at < size && image[at] >= '0' && image[at] <= '9' && value < INT32_MAX)
            value = value * 10 + (image[at++] - '0');
        return std::min<int64_t>(value, INT32_MAX);
    };
    static const std::string kStart = "LOOPSTART=";
    static const std::string kLength = "LOOPLENGTH=";
    for (size_t i = 0; i < scan; ++i) {
        if (i + kStart.size() <= scan && std::equal(kStart.begin(), kStart.end(), image + i))
            found.start = readAt(i + kStart.size());
        if (i + kLength.size() <= scan && std::equal(kLength.begin(), kLength.end(), image + i))
            found.length = readAt(i + kLength.size());
    }
    return found;
}

void keepLoopPoints(SoundManager& sm, KitHandle handle, const LoopComments& loop) {
    if (loop.start != 0) sm.LoopStartSample[handle] = static_cast<int32_t>(loop.start);
    if (loop.length != 0)
        sm.LoopEndSample[handle] =
            static_cast<int32_t>(std::min<int64_t>(loop.start + loop.length, INT32_MAX));
}

// Once SIGINT, SIGTERM or SIGHUP has asked the game to end and the frame it landed
// in has had its time, nothing more is loaded: a script that loads in a loop
// would hold the end up for as long as its loads take. Such a load fails
// unreported. Within that time the frame's sounds load as in any frame, so
// that what its scripts read and save of them is what they played.
bool endDue() {
    return Sys_TerminationDue();
}

void reportLoadError(const std::string& message, const std::string& location, const std::string& detail) {
    ReportError(true, message, location, detail);
}

}  // namespace

bool SoundManager::LoadSound(int32_t kind, int32_t number) {
    if (kind < 0 || kind > 2 || number == -1) return true;
    if (!SoundKindAllowed(kind)) return true;
    if (kind == kSoundBgm && MidiStateOf(*this, number) == 1) return false;
    if (number >= Game_RuntimeState.SoundSlotBase[kind]) return true;
    setCreateSettings(kind);
    if (NumberHandle(*this, kind, number) != 0) return true;
    if (endDue()) return false;
    const std::string name = SoundEntryName(kind, number);
    const std::string path = DataPath + name;
    std::vector<uint8_t> image;
    if (!readSoundFile(*this, path, &image)) {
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
    if (kind != kSoundBgm && ContainsMidiExtension(name)) {
        reportLoadError(
            LocalizedText(kind == kSoundBgs ? "音声ファイル読み込みエラー  BGSにMIDIが設定されています"
                                            : "音声ファイル読み込みエラー　SEにMIDIが設定されています"),
            ErrorLocationText(), name);
        return false;
    }
    // The image goes to the sound, so its loop comments are read first.
    const LoopComments loop =
        kind != kSoundSe ? readLoopComments(image.data(), image.size()) : LoopComments{};
    const KitHandle handle = loadSoundImage(*this, path, image);
    if (handle == -1) return false;
    NumberHandles[kind][number] = handle;
    BaseFrequency[handle] = Snd_GetFrequency(handle);
    if (kind != kSoundSe) keepLoopPoints(*this, handle, loop);
    return true;
}

void SoundManager::LoadSoundFile(int32_t kind, int32_t row, const std::string& fileName) {
    if (kind < 0 || kind > 2 || !SoundDeviceOpen()) return;
    const std::string path = DataFolderName + fileName;
    const bool midi = kind != kSoundSe && IsMidiName(path);
    const auto markMidi = [&](int32_t state) {
        if (kind == kSoundBgm && row >= 0 && static_cast<size_t>(row) < BgmMidiState.size())
            BgmMidiState[static_cast<size_t>(row)] = state;
    };
    if (midi) {
        markMidi(1);
    } else {
        markMidi(0);
        if (SoundNameTable(kind).count(path)) return;
    }
    if (endDue()) return;
    if (containsImageExtension(path)) {
        reportLoadError(LocalizedText("音声ファイル読み込みエラー　強制終了の可能性があります"),
                        ErrorLocationText(),
                        FormatLocalized("ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」は画像ファイルの可能性があります", path.c_str()));
    }
    std::vector<uint8_t> image;
    const bool song = midi && kind == kSoundBgm;
    if (song ? !readWholeFile(path, &image, kMaxMidiFileBytes) : !readSoundFile(*this, path, &image)) {
        if (!path.empty())
            reportLoadError(LocalizedText("音声ファイル読み込みエラー"), "",
                            FormatLocalized("ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」が見つかりません\n", path.c_str()));
        return;
    }
    MidiPlayer& player = MidiPlayer::Instance();
    if (song) {
        player.AddListFromMemory(image.data(), static_cast<int64_t>(image.size()), row + 1);
        return;
    }
    if (kind == kSoundBgm) player.DeleteListItem(row + 1);
    setCreateSettings(kind);
    const LoopComments loop =
        kind == kSoundBgm ? readLoopComments(image.data(), image.size()) : LoopComments{};
    const KitHandle handle = loadSoundImage(*this, path, image);
    if (handle == -1) return;
    SoundNameTable(kind)[path] = handle;
    BaseFrequency[handle] = Snd_GetFrequency(handle);
    if (kind == kSoundBgm) keepLoopPoints(*this, handle, loop);
}

int32_t SoundManager::RestoreMusicByName(int32_t kind, int32_t kept) {
    const int32_t row = Game_RuntimeState.SoundSlotBase[kind];
    if (kept != -3 && kept < row) return kept;
    MusicChannel& channel = Music(kind);
    const std::string& fileName = channel.FileName();
    if (fileName.empty()) return -1;
    const int32_t type = kind + 1;
    SystemDb.SetString(type, row, kEntryFileName, fileName);
    SystemDb.SetNumber(type, row, kEntryVolume, channel.EntryVolume());
    SystemDb.SetNumber(type, row, kEntryTempo, channel.EntryTempo());
    SystemDb.SetNumber(type, row, kEntryLoopOrShift, channel.LoopStart());
    LoadSoundFile(kind, row, fileName);
    auto& table = SoundNameTable(kind);
    auto found = table.find(DataFolderName + fileName);
    NumberHandles[kind][row] = found == table.end() ? 0 : found->second;
    // The next by-name sound takes the following spare row; the count wraps
    // like a play by name, so that loads never walk out of the ten rows.
    int32_t& next = Game_RuntimeState.SoundNameSlotNext[kind];
    next = (next + 1) % kSoundSpareRows;
    return row;
}

void SoundManager::ReadLoopPoints(KitHandle handle, const uint8_t* image, size_t size) {
    keepLoopPoints(*this, handle, readLoopComments(image, size));
}

void SoundManager::PreloadMidi() {
    if (BgmMidiState.empty()) SizeSoundLists();
    MidiPlayer& player = MidiPlayer::Instance();
    const int32_t end = std::min(Game_RuntimeState.SoundSlotBase[kSoundBgm], SoundDataCount(kSoundBgm));
    for (int32_t n = 0; n < end && static_cast<size_t>(n) < BgmMidiState.size(); ++n) {
        const std::string name = SoundEntryName(kSoundBgm, n);
        if (!IsMidiName(name)) continue;
        const std::string path = DataFolderName + name;
        std::vector<uint8_t> image;
        if (!readWholeFile(path, &image, kMaxMidiFileBytes)) {
            reportLoadError(
                LocalizedText("MIDI読み込みエラー"), "",
                FormatLocalized("[初期化]MIDIファイル Type%d-%d:%s が見つかりません\n", 1, n, name.c_str()));
            BgmMidiState[static_cast<size_t>(n)] = -1;
            continue;
        }
        if (MidiAvailable) player.AddListFromMemory(image.data(), static_cast<int64_t>(image.size()), n + 1);
        BgmMidiState[static_cast<size_t>(n)] = 1;
    }
    MidiPreloaded = true;
}

void SoundManager::ReleaseHandle(int32_t kind, KitHandle handle) {
    if (handle == 0) return;
    if (kind == kSoundBgm && handle == Bgm.Handle) return;
    if (kind == kSoundBgs && handle == Bgs.Handle) return;
    if (kind == kSoundSe) {
        for (const SeQueueEntry& e : SeQueue)
            if (e.handle == handle) return;
    }
    const int32_t number = NumberHolding(*this, kind, handle);
    if (number >= 0) {
        ClearNumber(*this, kind, number);
        Snd_Stop(handle);
        Sys_DeleteHandle(handle);
    }
    RemoveFirstByHandle(SoundNameTable(kind), handle);
}

bool SoundManager::UnloadSound(int32_t kind, int32_t number) {
    if (kind < 0 || kind > 2 || number < 0) return false;
    const KitHandle handle = NumberHandle(*this, kind, number);
    if (handle == 0 || handle == Bgm.Handle || handle == Bgs.Handle) return false;
    Snd_Stop(handle);
    Sys_DeleteHandle(handle);
    BaseFrequency[handle] = 0;
    NumberHandles[kind][number] = 0;
    if (number >= Game_RuntimeState.SoundSlotBase[kind]) {
        auto& table = SoundNameTable(kind);
        auto found = table.find(DataFolderName + SoundEntryName(kind, number));
        if (found != table.end()) {
            Snd_Stop(found->second);
            Sys_DeleteHandle(found->second);
            table.erase(found);
        }
    }
    return true;
}

bool SoundManager::ReleaseIdleSounds() {
    const auto idle = [&](KitHandle h) {
        if (h == 0 || h == Bgm.Handle || h == Bgm.OldHandle || h == Bgs.Handle || h == Bgs.OldHandle)
            return false;
        if (Snd_IsPlaying(h) != 0) return false;
        return std::none_of(SeQueue.begin(), SeQueue.end(),
                            [&](const SeQueueEntry& e) { return e.handle == h; });
    };
    // A name whose row went to a later name holds its sound alone.
    std::set<KitHandle> idleHandles;
    for (int32_t kind = 0; kind < 3; ++kind) {
        for (const auto& [number, handle] : NumberHandles[kind])
            if (idle(handle)) idleHandles.insert(handle);
        for (const auto& [name, handle] : SoundNameTable(kind))
            if (idle(handle)) idleHandles.insert(handle);
    }
    for (KitHandle h : idleHandles) {
        Sys_DeleteHandle(h);
        BaseFrequency[h] = 0;
    }
    for (int32_t kind = 0; kind < 3; ++kind) {
        for (auto& [number, handle] : NumberHandles[kind])
            if (idleHandles.count(handle)) handle = 0;
        auto& table = SoundNameTable(kind);
        for (auto it = table.begin(); it != table.end();)
            it = idleHandles.count(it->second) ? table.erase(it) : std::next(it);
    }
    return !idleHandles.empty();
}

void SoundManager::ReleaseSounds(bool all) {
    for (int32_t kind = 0; kind < 3; ++kind) {
        const int32_t count = SoundDataCount(kind);
        for (auto& [number, handle] : NumberHandles[kind]) {
            if (number < 0 || number >= count || handle == 0) continue;
            const KitHandle h = handle;
            if (!all) {
                if (Snd_IsPlaying(h) != 0) continue;
                if (kind == kSoundSe && std::any_of(SeQueue.begin(), SeQueue.end(),
                                                    [&](const SeQueueEntry& e) { return e.handle == h; }))
                    continue;
            }
            Sys_DeleteHandle(h);
            BaseFrequency[h] = 0;
            handle = 0;
            auto& table = SoundNameTable(kind);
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
