#include "save/save_game.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/game_random.h"
#include "base/paths.h"
#include "base/save_buffer.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "data/common_event.h"
#include "data/game_basic_data.h"
#include "interpreter/common_event_compiler.h"
#include "interpreter/interpreter_location.h"
#include "map/map_save_block.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "platform/system/system_services.h"
#include "platform/window/win.h"
#include "save/pending_saves.h"
#include "save/save_links.h"
#include "save/save_slot_cache.h"
#include "save/save_slot_file.h"
#include "screen/font_table.h"
#include "screen/pictures/picture_save_block.h"
#include "screen/screen_transition.h"
#include "screen/text_icons.h"
#include "sound/sound_manager.h"
#include "state/frame_skip.h"
#include "state/game_runtime_state.h"
#include "state/graphic_cache.h"
#include "state/screen_effects.h"
#include "texts/localized_text.h"
#include "variables/database_startup.h"

namespace fs = std::filesystem;

namespace {

// Renames aside stop after this many taken names: a vanished source file
// would otherwise keep the loop going for ever.
constexpr int kRenameAttempts = 64;
// Junk allowed after the end marker of an unpacked body.
constexpr int32_t kTrailingBytesAllowed = 200;
// Saves from this version on keep whether the mouse cursor is shown.
constexpr uint16_t kCursorSavedVersion = 109;

std::string diskPath(const std::string& name) {
    return Fil_ResolvePlainPath(name);
}

uint64_t fileTime(const std::string& name) {
    struct stat st;
    if (!GameFiles_Stat(diskPath(name), &st)) return 0;
    return Fil_UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

int32_t playStamp() {
    return Game_RuntimeState.PlaySecondStart;
}

std::string text(const char* key) {
    return LocalizedText(key);
}

std::string formatted(const char* key, const std::string& value) {
    const std::string pattern = LocalizedText(key);
    std::vector<char> out(pattern.size() + value.size() + 16);
    std::snprintf(out.data(), out.size(), pattern.c_str(), value.c_str());
    return out.data();
}

// Renames the file to target, adding "x" while the name is taken; the name
// it got, or empty when it could not be moved.
std::string renameAside(const std::string& name, std::string target) {
    const std::string from = diskPath(name);
    for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
        if (!GameFiles_Stat(target, nullptr)) {
            if (GameFiles_Rename(from, target)) return target;
            if (!GameFiles_Stat(from, nullptr)) return std::string();
        }
        target += "x";
    }
    return std::string();
}

void writeBody(Game_SaveState& snapshot) {
    SaveBufferRecord& b = SaveBuffer;
    b.Position = kSaveBodyStart;
    b.WriteU8(kSaveMarker);
    b.WriteShortString(LoadedBasicData.GameTitle.Get());
    b.WriteU16(kSaveVersionWritten);
    WriteMapSave(snapshot.map);
    snapshot.system.Save();
    snapshot.variables.Save();
    WritePlayerSave(snapshot.player);
    WritePicturesSave(snapshot.pictures);
    snapshot.database.SaveData();
    b.WriteU8(0);  // no replay record
    snapshot.system.StateFromFile = 1;
    b.WriteU8(kSaveMarker);
}

void reportWriteFailure(int32_t mode, const std::string& first, const std::string& second) {
    if (mode == 0) return;
    const std::string place =
        mode == 2 ? text("セーブデータへの変数の書き込み(フレーム終了時処理)") : ErrorLocationText();
    ReportError(false, first, second, place);
}

std::string accessFailureText() {
    return text("エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください");
}

// The file a save writes, through the one resolver of the names scripts
// write: it never replaces the engine's own files or a program. The path is
// empty when the name is refused.
ScriptWrite saveTarget(const std::string& name) {
    const bool inGame = !GameFolder.empty() && name.compare(0, GameFolder.size(), GameFolder) == 0;
    return ResolveScriptWrite(inGame ? name.substr(GameFolder.size()) : name);
}

// The report of a save the resolver refused: the engine's own file or a
// program's with the reason, anything else as a file it cannot write.
std::string refusalText(const ScriptWrite& write) {
    const char* refused = ProtectedWriteMessage(write.refusal);
    return refused ? text(refused) : accessFailureText();
}

enum class SectionsRead { Whole, Damaged, NoMemory };

// Where the sections that an applied load reads again begin in the body.
struct SectionStarts {
    int32_t map = 0;
    int32_t system = 0;
    int32_t variables = 0;
    int32_t pictures = 0;
    int32_t database = 0;
};

// Reads the sections of the body at the cursor into the snapshot; false
// when a section is short or damaged.
bool readSections(Game_SaveState& s, SectionStarts* starts) {
    starts->map = SaveBuffer.Position;
    bool ok = ReadMapSave(s.map, false);
    starts->system = SaveBuffer.Position;
    ok = s.system.Load() && ok;
    s.Link();
    starts->variables = SaveBuffer.Position;
    ok = s.variables.Load(false) && ok;
    ok = ReadPlayerSave(s.player) && ok;
    starts->pictures = SaveBuffer.Position;
    ok = ReadPicturesSave(s.pictures, false) && ok;
    starts->database = SaveBuffer.Position;
    ok = s.database.LoadFromSave(false) && ok;
    const int32_t replayStart = SaveBuffer.Position;
    bool replayOk = true;
    if (SaveShellLinks.readReplaySection) {
        replayOk = SaveShellLinks.readReplaySection();
    } else {
        uint8_t flag = 0;
        replayOk = SaveBuffer.ReadU8(&flag) && flag == 0;
    }
    if (replayOk && SaveBuffer.Position >= replayStart && SaveBuffer.Position <= SaveBuffer.End)
        s.replaySection.assign(SaveBuffer.Data + replayStart, SaveBuffer.Data + SaveBuffer.Position);
    return ok && replayOk;
}

// The sections into the snapshot. Sizes that memory cannot hold now do not
// make the file damaged: it is left as it is, unread.
SectionsRead readBodyIntoSnapshot(Game_SaveState& s, SectionStarts* starts) {
    try {
        return readSections(s, starts) ? SectionsRead::Whole : SectionsRead::Damaged;
    } catch (const std::bad_alloc&) {
        return SectionsRead::NoMemory;
    }
}

// Puts the checked snapshot into the live game: everything of the running
// play is replaced, then the next frame rebuilds the scene and restarts the
// sound. The snapshot's state moves into play, so a save that memory holds
// once beside its bytes is never held twice. The sections whose reading into
// play sets the running game up (the map from its file, the pictures from
// their images, the variable database beside its files) and the system state,
// whose live record keeps what its block does not hold (the draw rate of the
// frame-skip mode, and what the map's set-up wrote where an older save lacks
// the field), are read again from the checked bytes, each once the
// snapshot's copy is gone.
void applySnapshot(Game_SaveState& snapshot, const SectionStarts& starts, int32_t slot) {
    GlobalSoundManager.Play(0, -1, 0, 0, -1);
    GlobalSoundManager.Play(1, -1, 0, 0, -1);
    ReleaseGraphicCache();
    Img_DeleteAll();
    CreateScreenBuffers();
    Game_RuntimeState.RebuildSceneFlag = 1;
    CurrentMap.Clear();
    SelectDefaultFonts();
    ClearFontTable();
    LoadTextIcons();
    SystemState = SystemStateRecord();
    Variables = Game_Variables();
    CurrentPlayer = Game_Player();
    Game_PictureList.Clear(true);
    VariableDb = Database();
    if (TestPlay) {
        // Read again as at a reset: an inserted ".common" file is read afresh
        // by its next insert.
        CommonEventNameIndex.clear();
        InsertedCommonFiles.clear();
        LoadCommonEvents(CommonEventList, BasicDataFolderName + "CommonEvent.dat");
        for (size_t i = 0; i < CommonEventList.size(); ++i)
            if (!CommonEventList[i].name.empty())
                CommonEventNameIndex[CommonEventList[i].name] = static_cast<int32_t>(i);
        CompileCommonEvents();
    }
    SetFrameSkipMode(SystemState.FrameSkipSetting);
    GlobalSoundManager.SeQueue.clear();
    LoadDatabases(false);
    BuildDatabaseNameTables();

    SaveBuffer.OverRead = 0;
    snapshot.map = Game_Map();
    SaveBuffer.Position = starts.map;
    ReadMapSave(CurrentMap, true);
    snapshot.system = SystemStateRecord();
    SaveBuffer.Position = starts.system;
    SystemState.Load();
    // The stored language switches the messages only here, once the save has
    // passed its checks and replaces the running game; a slot read into its
    // snapshot, or a file set aside as damaged, leaves them alone.
    if (SystemState.Language != -1) LanguageIndex = SystemState.Language <= 0 ? 0 : 1;
    // The mouse cursor likewise; saves older than the stored setting leave it as it is.
    if (SaveVersion >= kCursorSavedVersion) Win_ShowCursor(SystemState.CursorShown);
    // Only the live state owns a filter image: slot reads into snapshots make none.
    if (SystemState.ScreenFilterOn != 0) EnsureScreenFilterImage();
    Variables = std::move(snapshot.variables);
    Variables.systemState = &SystemState;
    // A test play's common events, read again above, may have grown.
    Variables.EnsureCommonEventRows(CommonEventList.size());
    // The variables section begins with the random state, which only play restores.
    int32_t seed = 0;
    SaveBuffer.Position = starts.variables;
    if (SaveBuffer.ReadI32(&seed)) GameRandom(2, static_cast<uint32_t>(seed));
    CurrentPlayer = std::move(snapshot.player);
    snapshot.pictures = PictureListRecord();
    SaveBuffer.Position = starts.pictures;
    ReadPicturesSave(Game_PictureList, true);
    snapshot.database = Database();
    SaveBuffer.Position = starts.database;
    VariableDb.LoadFromSave(true);
    if (SaveShellLinks.restoreInputPermissions) SaveShellLinks.restoreInputPermissions(SystemState);
    CurrentMap.RefreshRequest = 1;
    if (!CurrentPlayer.pageBytes.empty())
        CurrentPlayer.pageBytes[0] = static_cast<uint8_t>(SystemState.PlayerShadowNumber & 0xFF);
    SetTransitionImage(SystemState.TransitionImage, SystemState.TransitionFrames, SystemState.TransitionFlag);
    const std::vector<std::string> faces = SystemState.RequestedFaces;
    for (size_t i = 0; i < faces.size(); ++i)
        SetFontFace(static_cast<int32_t>(i), faces[i]);
    // The window title is written again, in its game-title form.
    if (!TestPlay) Game_RuntimeState.TitleInfoMode = -10;
    if (SaveShellLinks.useReplaySection) SaveShellLinks.useReplaySection(snapshot.replaySection, false);
    SystemState.LastSlot = slot;
}

}  // namespace

bool SlotFileName(const std::string& prefix, int32_t slot, bool allowNegative, std::string* name) {
    std::string relative = prefix;
    if (slot < 0 && !allowNegative) return false;
    if (slot != 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%.2i.sav", slot);
        relative += number;
    }
    // An empty prefix of slot 0 names the game folder itself: a save there
    // fails as a file that cannot be opened.
    if (!IsSafeRelativePath(relative)) return false;
    *name = GameFolder + relative;
    return true;
}

std::string SlotKey(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

void SaveGame(const std::string& prefix, int32_t slot) {
    if (SaveShellLinks.replayPlaying && SaveShellLinks.replayPlaying()) return;
    std::string name;
    // A whole name (slot 0) holds neither a drive nor two dots in a row, even
    // where the path guard lets them pass ("..name"); a numbered slot's
    // prefix is tested by the guard alone.
    const bool driveOrParent =
        slot == 0 && (prefix.find(':') != std::string::npos || prefix.find("..") != std::string::npos);
    if (driveOrParent || !SlotFileName(prefix, slot, true, &name)) {
        if (TestPlay)
            ReportError(true,
                        text("[セーブ処理] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
                        text("ゲームフォルダ外部にはファイル出力できません。"), ErrorLocationText());
        return;
    }
    SaveCache.Snapshot(SlotKey(name)).FillFromLive();
    SystemState.LastSlot = slot;
    WriteSaveFile(name, 1);
}

bool WriteSaveFile(const std::string& name, int32_t mode) {
    const std::string key = SlotKey(name);
    Game_SaveState& snapshot = SaveCache.Snapshot(key);
    snapshot.Link();
    SaveVersion = kSaveVersionWritten;

    // A save that the reader would refuse is not written: it would replace
    // the slot's file with one that cannot be loaded. The measuring pass
    // tells before anything of its size is held.
    const auto cannotSave = [&](const std::string& first) {
        RemovePendingSave(name);
        reportWriteFailure(mode, first, name);
        return false;
    };
    // Once SIGTERM, SIGINT or SIGHUP has had its grace, a save that a command makes
    // stops between its passes (a save of a hundred megabytes takes a second
    // or more) and keeps the old file, unreported: the game ends. The flush
    // (mode 2) writes slot values that scripts wrote before, the player's
    // data, and is never cut. A save that stops leaves the slot's pending
    // write as it was, so a slot value is still written by the end's flush.
    const bool mayStop = mode != 2;
    const auto stopsForEnd = [&] { return mayStop && Sys_TerminationDue(); };
    const int64_t largest = CeilingInForce(LowerableCeiling::SaveBodyBytes);
    SaveBuffer.BeginWrite(nullptr);
    writeBody(snapshot);
    const int32_t bodySize = SaveBuffer.Position - kSaveBodyStart;
    if (bodySize > largest) return cannotSave(accessFailureText());
    if (stopsForEnd()) return false;
    std::vector<uint8_t> buffer(static_cast<size_t>(SaveBuffer.Position));
    SaveBuffer.BeginWrite(buffer.data());
    writeBody(snapshot);
    SaveBuffer.Data = nullptr;
    if (stopsForEnd()) return false;
    const std::vector<uint8_t> file = PackSaveFile(buffer, bodySize);
    if (static_cast<int64_t>(file.size()) > largest) return cannotSave(accessFailureText());
    if (stopsForEnd()) return false;

    const ScriptWrite write = saveTarget(name);
    MakeWrittenFolders(write);
    if (write.path.empty() && write.refusal != WriteRefusal::NoFile) return cannotSave(refusalText(write));
    // A name of no file (a folder, the game folder itself) fails where the
    // file cannot be opened, after the free space is looked at.
    const std::string& target = write.path;
    const int64_t available =
        Disk_FreeBytes(target.empty() ? GameFolder : fs::path(target).parent_path().string());
    const uint64_t needed = file.size() > 200 ? file.size() - 200 : 0;
    if (available >= 0 && static_cast<uint64_t>(available) < needed) {
        RemovePendingSave(name);
        reportWriteFailure(mode, text("セーブ処理エラー：ハードディスク容量が足りませんでした"),
                           text("不要なデータを削除して、ファイル容量を増やしてください"));
        return false;
    }
    if (target.empty()) return cannotSave(accessFailureText());
    // Written to a new file beside the target and renamed over it, so that
    // the old file stays whole until the new one is complete on disk.
    if (!GameFiles_WriteAll(target, file.data(), file.size(),
                            mayStop ? WriteStop::OnEnd : WriteStop::Never)) {
        // Nor is a write that stopped so in its parts.
        if (errno == ECANCELED && stopsForEnd()) return false;
        return cannotSave(accessFailureText());
    }
    SaveCache.ValidSlots[key] = 1;
    SaveCache.AbsentSlots[key] = 0;
    snapshot.system.StateFromFile = 1;
    snapshot.FileTime = fileTime(name);
    RemovePendingSave(name);
    return true;
}

bool SaveFileWritable(const std::string& name) {
    const ScriptWrite write = saveTarget(name);
    MakeWrittenFolders(write);
    if (write.path.empty()) return false;
    // The write replaces the file by renaming a new one over it: what must
    // succeed is making a file beside it, and the name must not be a folder.
    if (GameFiles_IsFolder(write.path)) return false;
    GameFileWrite probe;
    if (!GameFiles_BeginWrite(write.path, &probe)) return false;
    GameFiles_AbandonWrite(&probe);
    return true;
}

void ReportUnwritableSaveFile(const std::string& name) {
    reportWriteFailure(1, refusalText(saveTarget(name)), name);
}

namespace {

// The engine's own files are never set aside, whatever a game loads as a
// save: such a load fails with the engine's report that names the file.
bool keptAsEngineFile(const std::string& name) {
    const bool inGame = !GameFolder.empty() && LowerAscii(name).rfind(LowerAscii(GameFolder), 0) == 0;
    const ScriptWrite write = ResolveScriptWrite(inGame ? name.substr(GameFolder.size()) : name);
    if (write.refusal != WriteRefusal::Engine) return false;
    ReportError(true, text(ProtectedWriteMessage(write.refusal)), name, "");
    return true;
}

}  // namespace

bool CheckSaveIdentity() {
    std::string title;
    uint16_t version = 0;
    if (!SaveBuffer.ReadShortString(&title) || !SaveBuffer.ReadU16(&version)) return false;
    SaveVersion = version;
    const bool foreign = title != LoadedBasicData.GameTitle.Get();
    if (!foreign && version <= kSaveVersionWritten) return true;
    if (keptAsEngineFile(SaveCache.CurrentSaveFile)) return false;
    const std::string moved =
        renameAside(SaveCache.CurrentSaveFile, diskPath(SaveCache.CurrentSaveFile) + ".anotherGame");
    const std::string second =
        foreign
            ? formatted(
                  "異なるゲーム「%s」のセーブデータをロードしようとしました。セーブファイル名を変更します",
                  title)
            : text(
                  "新しい実行ファイルで生成されたセーブデータをロードしようとしました。\n"
                  "読み込めないためセーブファイル名を変更します。");
    ReportError(true, text("【セーブエラー】"), second, formatted("ファイル 「%s」 を削除して下さい", moved));
    return false;
}

void MarkSaveBroken(const std::string& name) {
    if (keptAsEngineFile(name)) return;
    const std::string moved = renameAside(name, diskPath(name) + ".broken");
    ReportError(true, text("セーブデータが破損しています、.brokenファイルに置き換えました"), moved, "");
}

bool LoadGame(const std::string& prefix, int32_t slot, bool apply, bool replay) {
    std::string name;
    if (!SlotFileName(prefix, slot, false, &name)) return false;
    const std::string key = SlotKey(name);
    const int32_t stamp = playStamp();

    if (!apply && !replay) {
        Game_SaveState& cached = SaveCache.Snapshot(key);
        if (SaveCache.ValidSlots[key] == 0 && cached.CheckedStamp != stamp &&
            Fil_GetSizeByPath(diskPath(name).c_str()) <= 0) {
            cached.system.StateFromFile = 0;
            return false;
        }
        if (SaveCache.ValidSlots[key] == 1) {
            if (cached.CheckedStamp == stamp || fileTime(name) == cached.FileTime) {
                cached.CheckedStamp = stamp;
                return true;
            }
        } else if (SaveCache.AbsentSlots[key] == 1) {
            return false;
        }
    }

    // Once SIGTERM, SIGINT or SIGHUP has had its grace, a load stops (a save of a
    // hundred megabytes takes a second or more to read, unpack and take
    // apart) between the parts of its read and after each step, always
    // before anything of it is kept: the running game and the slot's cache
    // stay as they were, unreported, and the game ends.
    SaveCache.CurrentSaveFile = key;
    std::vector<uint8_t> bytes;
    {
        std::unique_ptr<FILE, int (*)(FILE*)> in(GameFiles_OpenReadStream(diskPath(name)), std::fclose);
        if (!in) {
            SaveCache.AbsentSlots[key] = 1;
            Game_SaveState& s = SaveCache.Snapshot(key);
            s.ResetToDefault();
            s.FileTime = fileTime(name);
            return false;
        }
        struct stat st;
        if (::fstat(::fileno(in.get()), &st) != 0 ||
            st.st_size > CeilingInForce(LowerableCeiling::SaveBodyBytes))
            return false;
        try {
            bytes.resize(static_cast<size_t>(st.st_size));
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!GameFiles_ReadStopping(in.get(), bytes.data(), bytes.size())) return false;
    }
    SaveCache.AbsentSlots[key] = 0;

    UnpackedSaveFile file;
    const SaveFileOpen opened = UnpackSaveFile(std::move(bytes), &file);
    if (Sys_TerminationDue()) return false;
    if (opened == SaveFileOpen::TooNew) {
        ReportError(true,
                    text("エラー:Game.exeが古いためこのセーブデータは読み込めませんでした。新しいGame."
                         "exeにしてみてください。"),
                    ErrorLocationText(), "");
        Game_RuntimeState.SceneIndex = -1;
        return false;
    }
    if (opened != SaveFileOpen::Ok) return false;

    // Read into a scratch snapshot first: the cached one and the live game
    // change only once the whole file has passed its checks.
    Game_SaveState scratch;
    SaveBuffer.BeginRead(file.data.data(), static_cast<int32_t>(file.data.size()), file.utf8);
    SaveBuffer.Position = file.bodyStart;
    const uint16_t versionBefore = SaveVersion;
    auto damaged = [&] {
        SaveBuffer.Data = nullptr;
        SaveCache.Snapshot(key) = Game_SaveState();
        MarkSaveBroken(key);
        return false;
    };
    uint8_t marker = 0;
    if (!SaveBuffer.ReadU8(&marker)) return false;
    if (marker != kSaveMarker) return damaged();
    if (!CheckSaveIdentity()) {
        SaveVersion = versionBefore;
        SaveBuffer.Data = nullptr;
        return false;
    }
    // Reports made while the sections are read name no command; a load into
    // the live game ends the command that ran.
    Game_EventInterpreter* running = RunningInterpreter;
    RunningInterpreter = nullptr;
    SectionStarts starts;
    const SectionsRead sections = readBodyIntoSnapshot(scratch, &starts);
    const bool stopped = Sys_TerminationDue();
    if (!apply || stopped) RunningInterpreter = running;
    if (sections == SectionsRead::NoMemory || stopped) {
        SaveVersion = versionBefore;
        SaveBuffer.Data = nullptr;
        return false;
    }
    // Applied, the variable database keeps the types of the game's own files
    // where the save gives none: only when neither has any does the save
    // lack what play needs. That ends the game before any damage is looked for.
    if (apply && scratch.database.IsMissingSavedVariableDb() && VariableDbShape.dataCounts.empty()) {
        SaveBuffer.Data = nullptr;
        Game_RuntimeState.RebuildSceneFlag = 0;
        Game_RuntimeState.SceneIndex = 1;
        ReportError(
            true,
            text(
                "マップならびに可変DB情報が保存されていないセーブデータをロードしました、ゲームを終了します"),
            ErrorLocationText(), "");
        Game_RuntimeState.SceneIndex = -1;
        if (SaveShellLinks.endProgram) SaveShellLinks.endProgram();
        return false;
    }
    if (sections == SectionsRead::Damaged || SaveBuffer.OverRead ||
        SaveBuffer.End - SaveBuffer.Position > kTrailingBytesAllowed)
        return damaged();
    if (!SaveBuffer.ReadU8(&marker)) return false;
    if (marker != kSaveMarker) return damaged();
    GuardOldFormatSum(file, SaveBuffer.Position, diskPath(key));
    if (!SaveFileIntact(file, SaveBuffer.Position)) {
        // The slot was taken as valid before its check value was tested, and
        // stays so: it reads as the default state set in its place.
        SaveCache.ValidSlots[key] = 1;
        return damaged();
    }

    if (apply) {
        // An applied load drops every snapshot: the checked one goes into
        // play instead of into the cache. The save's own sizes were all held
        // once by the checked read; should setting up its map or its pictures
        // still find no memory, the running game is gone already and the game
        // goes back to the title.
        bool applied = true;
        try {
            applySnapshot(scratch, starts, slot);
        } catch (const std::bad_alloc&) {
            Game_RuntimeState.SceneIndex = 0;
            applied = false;
        }
        SaveCache.Clear();
        SaveBuffer.Data = nullptr;
        return applied;
    }
    Game_SaveState& snapshot = SaveCache.Snapshot(key);
    snapshot = std::move(scratch);
    snapshot.system.StateFromFile = 1;
    snapshot.FileTime = fileTime(name);
    snapshot.CheckedStamp = stamp;
    SaveCache.ValidSlots[key] = 1;
    if (replay) {
        Game_RuntimeState.SceneIndex = 0;
        if (SaveShellLinks.useReplaySection) SaveShellLinks.useReplaySection(snapshot.replaySection, true);
    }
    SaveBuffer.Data = nullptr;
    return true;
}
