#include "commands/cmd_system_control.h"

#include <algorithm>

#include "base/error_location.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "commands/command_shell_links.h"
#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "map/map_operations.h"
#include "platform/files/game_files.h"
#include "platform/images/img.h"
#include "texts/localized_text.h"

namespace {

enum Operation {
    kRestart = 14,
    kCreateFolder = 16,
    kSaveScreenJpeg = 17,
    kCopyFile = 18,
    kMapSetting = 20,
};

void reportAtLocation(const char* key) {
    ReportError(true, LocalizedText(key), ErrorLocationText(), "");
}

void reportAbout(const char* key, const std::string& subject) {
    ReportError(true, LocalizedText(key), subject, ErrorLocationText());
}

constexpr char kRefusedPath[] =
    "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";

enum class Use { Read, MakeFolder, Write };

// The file a path names inside the game folder; empty, after the report,
// when it would leave it, or when a write would replace the engine's own
// files or make or replace a program. An empty name, or one that names the
// folder itself or ends in a separator, names no file to write: the
// operation fails as any file-system failure does, silently. A folder made
// is named as every write names what it makes.
std::string guarded(const std::string& path, Use use) {
    if (path.empty()) return {};
    if (use != Use::Write) {
        const std::string full = use == Use::Read ? ResolveScriptPath(path) : ResolveScriptPathToMake(path);
        if (full.empty()) reportAbout(kRefusedPath, path);
        return full;
    }
    const ScriptWrite target = ResolveScriptWrite(path);
    if (target.refusal == WriteRefusal::Outside) {
        reportAbout(kRefusedPath, path);
    } else if (const char* refused = ProtectedWriteMessage(target.refusal)) {
        reportAbout(refused, path);
    }
    return target.path;
}

// File-system failures of the folder, screen and copy operations pass
// silently, as the games written for these commands expect.
void createFolder(const std::string& path) {
    const std::string full = guarded(path, Use::MakeFolder);
    if (full.empty()) return;
    GameFiles_MakeFolder(full);
}

void saveScreenJpeg(const std::string& name) {
    const std::string full = guarded(name, Use::Write);
    if (full.empty()) return;
    Img_SaveScreenJpeg(full.c_str());
}

// The source is copied over the old file. Where there is nothing to copy (no
// such source, an empty name, a folder) the old file goes, the one way a game
// has to delete a file; a copy that fails while it reads or writes (a full
// disk) leaves the old file as it was, and so does a file the player made
// read-only. A copy of a file onto itself keeps it.
void copyFile(const std::string& text) {
    const size_t arrows = text.find(">>");
    if (arrows == std::string::npos) {
        reportAtLocation("[Copy Error] Not found \">>\"");
        return;
    }
    const std::string sourceName = text.substr(0, arrows);
    const std::string source = guarded(sourceName, Use::Read);
    if (source.empty() && !sourceName.empty()) return;
    const std::string destination = guarded(text.substr(arrows + 2), Use::Write);
    if (destination.empty()) return;
    if (!source.empty() && GameFiles_IsRegularFile(source)) {
        GameFiles_Copy(source, destination);
        return;
    }
    GameFiles_Remove(destination);
}

// Cuts rest at the first separator: the piece before it, and rest after it.
// Without the separator the piece is all of rest, which stays, or empties
// when emptyWithout is set.
std::string cutPiece(std::string& rest, char separator, bool emptyWithout) {
    const size_t at = rest.find(separator);
    if (at == std::string::npos) {
        std::string piece = rest;
        if (emptyWithout) rest.clear();
        return piece;
    }
    std::string piece = rest.substr(0, at);
    rest.erase(0, at + 1);
    return piece;
}

// "name=>a,b,c/d,e": entry a + 1 of the map setting table.
void setMapSetting(const std::string& text) {
    if (text == "RESET") {
        ClearMapSettings();
        return;
    }
    const size_t arrow = text.find("=>");
    if (arrow == std::string::npos) {
        reportAtLocation("[MapSetting Error] Not found \"=>\"");
        return;
    }
    const std::string name = text.substr(0, arrow);
    std::string rest = text.substr(arrow + 2);
    const std::string a = cutPiece(rest, ',', false);
    const std::string b = cutPiece(rest, ',', false);
    const std::string c = cutPiece(rest, '/', true);
    const std::string d = cutPiece(rest, ',', true);
    const std::string e = cutPiece(rest, ',', false);
    const int64_t index = int64_t{LeadingInteger(a)} + 1;
    if (index <= 1) return;
    if (index > kMaxMapSettingEntry) {
        reportAbout("[MapSetting Error] The entry number is too large", text);
        return;
    }
    SetMapSetting(static_cast<int32_t>(index), name, LeadingInteger(b), LeadingInteger(c),
                  std::max(LeadingInteger(d), 1), std::max(LeadingInteger(e), 1));
}

}  // namespace

bool CmdSystemControl(Game_EventInterpreter& in, const EventCommand& command) {
    if (!CommandHasInts(command, 2)) return true;
    auto expanded = [&] {
        return ExpandTextCodes(in.eventId, in.commonId, in.mapId, true, CommandText(command, 0));
    };
    switch (command.ints[1]) {
        case kRestart:
            CommandShellLinks.restartProgram();
            break;
        case kCreateFolder:
            createFolder(CommandText(command, 0));
            break;
        case kSaveScreenJpeg:
            saveScreenJpeg(expanded());
            break;
        case kCopyFile:
            copyFile(expanded());
            break;
        case kMapSetting:
            setMapSetting(expanded());
            break;
        default:
            break;
    }
    return true;
}
