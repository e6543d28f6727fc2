#include "commands/string_file_operations.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/engine_files.h"
#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/escaped_text.h"
#include "base/paths.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "base/token_conversion.h"
#include "data/data_reader.h"
#include "data/event_command.h"
#include "data/game_basic_data.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "map/map_operations.h"
#include "platform/audio/snd.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/system/sys.h"
#include "platform/text/txt.h"
#include "screen/pictures/picture_sources.h"
#include "sound/sound_manager.h"
#include "texts/localized_text.h"

namespace {

constexpr char kNotFound[] = "<<NotFound>>";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kOutsideTheGameFolder[] =
    "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";

// What operations 5, 6 and 14 add to the frame's step count.
constexpr int32_t kFileOperationSteps = 50;

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool holdsColonOrParent(const std::string& path) {
    return path.find(':') != std::string::npos || path.find("..") != std::string::npos;
}

// The test-play report of a path with a drive or a parent folder in it.
void reportOutsidePathInTestPlay() {
    if (!TestPlay) return;
    ReportError(true,
                LocalizedText("[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
                LocalizedText(kOutsideTheGameFolder), ErrorLocationText());
}

// The file a read names inside the game folder; empty, after the test-play
// report, when the path is refused.
std::string readablePath(const std::string& path) {
    const std::string full = holdsColonOrParent(path) ? std::string() : ResolveScriptPathToRead(path);
    if (full.empty()) reportOutsidePathInTestPlay();
    return full;
}

std::string number(int32_t value) {
    return IntToText(value);
}

std::string expand(Game_EventInterpreter& in, const std::string& text) {
    return ExpandTextCodes(in.eventId, in.commonId, in.mapId, false, text);
}

// "<<GET_FILE_EXIST>>" and "<<GET_DIRECTORY_EXIST>>": through the file layer,
// so an archive that stands in for a folder counts. The expansion has made
// the backslashes of a path tokens; they are separators again here.
bool pathExists(const std::string& path, bool folder) {
    const std::string full = ResolveScriptPathToRead(TokensToText(path));
    if (full.empty()) return false;
    FileFindEntry entry;
    const FileFindHandle find = Fil_FindFirst(full.c_str(), &entry);
    if (find == -1) return false;
    Fil_FindClose(find);
    return !folder || entry.isDirectory;
}

std::string displayWidth(Game_EventInterpreter& in, std::string text) {
    text = ReplaceAll(ReplaceAll(std::move(text), "\\", "X"), std::string("\x01\x02\x01", 3), "X");
    text = EscapedDecode(expand(in, text));
    text = ReplaceAll(ReplaceAll(std::move(text), "\r\n", ""), "\n", "");
    return number(Utf8ColumnWidth(text.c_str()));
}

std::string cutToWidth(Game_EventInterpreter& in, const std::string& source) {
    constexpr size_t kPrefixLength = 25;  // "<<CUT_STRING_WIDTH_COUNT="
    const int32_t width = LeadingInteger(std::string_view(source).substr(kPrefixLength));
    const size_t close = source.find(">>", kPrefixLength);
    if (close == std::string::npos) return source;
    std::string text = source.substr(close + 2);
    // Backslashes are kept apart from the expansion and come back after it.
    text = ReplaceAll(ReplaceAll(std::move(text), "\\", "\x04"), std::string("\x01\x02\x01", 3), "\x04");
    text = EscapedDecode(expand(in, text));
    std::replace(text.begin(), text.end(), '\x04', '\\');
    return TruncateUtf8ByWidth(text, static_cast<uint32_t>(std::max(width, 0)), false);
}

// The answer to a "<<...>>" question, or none when the text asks none.
std::optional<std::string> gameInformation(Game_EventInterpreter& in, const std::string& source) {
    auto argument = [&](const char* token) -> std::optional<std::string> {
        const std::string t(token);
        if (!startsWith(source, t)) return std::nullopt;
        return source.substr(t.size());
    };
    if (auto path = argument("<<GET_SOUNDTIME>>")) {
        const std::string full = ResolveScriptPathToRead(TokensToText(*path));
        return number(full.empty() ? -1 : SoundFileLength(full));
    }
    if (auto path = argument("<<GET_FILE_EXIST>>")) return pathExists(*path, false) ? "1" : "0";
    if (startsWith(source, "<<GET_DIRECTORY_EXIST>>")) {
        // The expansion has made a typed backslash a token, which would hide
        // a trailing one.
        std::string text = BackslashTokensToText(source);
        if (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
        return pathExists(text.substr(23), true) ? "1" : "0";
    }
    if (auto name = argument("<<GET_MAPEVENT_ID_FROM_NAME>>")) return number(MapEventIdByName(*name));
    if (auto id = argument("<<GET_MAPEVENT_NAME_FROM_ID>>")) return MapEventNameById(LeadingInteger(*id));
    if (auto name = argument("<<GET_COMMONEVENT_ID_FROM_NAME>>")) {
        auto it = CommonEventNameIndex.find(*name);
        return number(it == CommonEventNameIndex.end() ? -1 : it->second);
    }
    if (auto picture = argument("<<GET_FILENAME_FROM_PICTURE>>"))
        return GetPictureText(LeadingInteger(*picture));
    if (auto index = argument("<<GET_TILE_FILENAME>>")) {
        const int32_t i = LeadingInteger(*index);
        return i < 0 || i > 31 ? std::string(kNotFound) : TileFileName(i);
    }
    if (auto character = argument("<<GET_MAPEV_FILENAME>>")) {
        const int32_t n = LeadingInteger(*character);
        const Game_Character* c = n == -1 ? nullptr : in.CharacterByNumber(n);
        return c ? CharacterImageNames(*c) : std::string(kNotFound);
    }
    if (auto text = argument("<<GET_STRING_WIDTH_COUNT>>")) return displayWidth(in, *text);
    if (startsWith(source, "<<CUT_STRING_WIDTH_COUNT=")) return cutToWidth(in, source);
    return std::nullopt;
}

// The encoding option of position 4: 0 automatic, 1 UTF-8, 2 the game's code
// page; any other value counts as 1.
int32_t encodingOption(const EventCommand& command) {
    if (command.ints.size() < 5) return 0;
    const int32_t option = command.ints[4];
    return option == 0 || option == 2 ? option : 1;
}

bool isProtectedDataFile(std::string path) {
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const kNames[] = {
        "commonevent.dat",   "database.dat",    "database.project",    "cdatabase.dat",
        "cdatabase.project", "sysdatabase.dat", "sysdatabase.project", ".mps",
    };
    for (const char* name : kNames) {
        const std::string n(name);
        if (path.size() >= n.size() && path.compare(path.size() - n.size(), n.size(), n) == 0) return true;
    }
    return false;
}

void reportWriteFailure(const std::string& path) {
    ReportError(true, LocalizedText("【テキスト出力】 ファイルを出力できませんでした。"),
                LocalizedText("フォルダが存在しないか、アクセス制限されている可能性があります"), path);
}

// Operations 5 and 14 read a file whole: one larger than a string may hold,
// or than memory can hold, is reported and left unread.
WholeFileRead readScriptFile(const std::string& full, const std::string& path, std::vector<uint8_t>* bytes) {
    const WholeFileRead read = ReadWholeDataFile(full, bytes, kMaxScriptFileBytes);
    if (read == WholeFileRead::TooLarge)
        ReportError(
            true,
            FormatText(LocalizedText("ファイルが大きすぎるため読み込めませんでした（上限 %d バイト）"),
                       static_cast<int32_t>(kMaxScriptFileBytes)),
            path, ErrorLocationText());
    return read;
}

}  // namespace

std::optional<std::string> ReadTextFileOrInformation(Game_EventInterpreter& in, const EventCommand& command,
                                                     const std::string& source) {
    InterpreterStepCounter += kFileOperationSteps;
    if (startsWith(source, "<<")) {
        if (std::optional<std::string> answer = gameInformation(in, source)) return answer;
    }
    const std::string path = TokensToText(source);
    const std::string full = readablePath(path);
    if (full.empty()) return std::nullopt;
    std::vector<uint8_t> bytes;
    const WholeFileRead read = readScriptFile(full, path, &bytes);
    if (read == WholeFileRead::TooLarge) return std::nullopt;
    if (read == WholeFileRead::Missing) return std::string("<NoFile>");
    // The text ends at its first zero byte.
    std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t{0}));
    const int32_t option = encodingOption(command);
    const bool marked = startsWith(text, kByteOrderMark);
    const bool convert = LoadedBasicData.utf8Flag == 0 ||
                         (!marked && (option == 2 || (option == 0 && !IsValidUtf8(text.c_str()))));
    if (convert) text = CodePageToUtf8(text.c_str(), GameLocaleName());
    if (startsWith(text, kByteOrderMark)) text.erase(0, 3);
    return text;
}

void WriteTextFile(const EventCommand& command, const std::string& name, const std::string& content) {
    InterpreterStepCounter += kFileOperationSteps;
    if (TestPlay && name.empty()) {
        ReportError(
            true,
            LocalizedText("[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。"),
            ErrorLocationText(), "");
        return;
    }
    if (holdsColonOrParent(name)) {
        reportOutsidePathInTestPlay();
        return;
    }
    const std::string path = TokensToText(name);
    if (path.empty()) {
        reportWriteFailure(path);
        return;
    }
    // The engine's own files and programs are refused before anything is
    // made; a BasicData file and a name of no file once the folders are.
    const ScriptWrite target = ResolveScriptWrite(path);
    if (target.refusal == WriteRefusal::Outside) {
        ReportError(true, LocalizedText(kOutsideTheGameFolder), name, ErrorLocationText());
        return;
    }
    if (const char* refused = ProtectedWriteMessage(target.refusal)) {
        ReportError(true, LocalizedText(refused), name, ErrorLocationText());
        return;
    }
    MakeWrittenFolders(target);
    // Decided on the name as given and on the file it names on disk. The
    // rule is the text file's alone: the other writers write such a file as
    // any other, as a game updates its BasicData by downloading its files
    // into the data folder's "_NetDownloadData", which the next start moves
    // over the data.
    if (IsBasicDataFileName(path) || (!target.path.empty() && IsBasicDataFile(target.path))) {
        ReportError(true,
                    LocalizedText("【文字列操作】Basicdataと名の付くフォルダ内に.datや."
                                  "projectファイルを出力することはできません。"),
                    path, ErrorLocationText());
        return;
    }
    if (target.refusal == WriteRefusal::NoFile) {
        reportWriteFailure(path);
        return;
    }
    // A text of tens of megabytes takes a second or more to convert and
    // write. Once SIGTERM, SIGINT or SIGHUP has had its grace it stops between these
    // steps and in the write's parts, and keeps the old file unreported: the
    // game ends.
    std::string text = TokensToText(content);
    if (Sys_TerminationDue()) return;
    if (LoadedBasicData.utf8Flag == 0) text = Utf8ToCodePage(text.c_str(), GameLocaleName());
    if (Sys_TerminationDue()) return;
    if (command.ints.size() >= 5 && command.ints[4] == 1 && !startsWith(text, kByteOrderMark))
        text.insert(0, kByteOrderMark);
    // Text-file line ends; a CR LF already in the text stays one.
    text = WithCrLfLineEnds(text);
    if (!GameFiles_WriteAll(target.path, text.data(), text.size()) && errno != ECANCELED)
        reportWriteFailure(path);
}

std::optional<std::string> ListFolder(const std::string& source) {
    std::string path = TokensToText(source);
    std::string full = ResolveScriptPath(path);
    if (full.empty()) {
        if (TestPlay)
            ReportError(
                true,
                LocalizedText("[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
                path, ErrorLocationText());
        // The refused path is looked for as the folder "<<ERROR>>", never one
        // on disk, so the missing-folder report follows.
        path = "<<ERROR>>";
    }
    // Only real folders are listed; archives are not searched. A folder of
    // more than kMaxFolderEntries lists as one that cannot be read.
    std::vector<GameFolderEntry> entries;
    const bool listed = !full.empty() && GameFiles_ListFolder(full, &entries);
    if (full.empty() || (!path.empty() && !listed && !GameFiles_Stat(full, nullptr))) {
        if (TestPlay)
            ReportError(true,
                        LocalizedText("[文字列操作]ﾃｽﾄ専用ｴﾗｰ:指定されたフォルダが存在しないか、"
                                      "暗号化データ内のファイルリストは読み込めません。"),
                        path, ErrorLocationText());
        return std::string("<<ERROR>>");
    }
    if (!listed) return std::string("<<ERROR>>");
    // One name for each entry, by which a lookup finds it: as the game named
    // it where the way its own names stand reads it back (FolderNames::Listed).
    std::vector<std::string> onDisk;
    for (const GameFolderEntry& entry : entries)
        onDisk.push_back(entry.name);
    std::vector<std::string> names = Fil_FolderNamesAsText(full, onDisk);
    // The order a listing on Windows' own disks gives, by the text listed
    // (so "_" and "[" follow "z", and "é" comes as "É").
    SortInFolderOrder(names);
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty()) list += '\n';
        list += name;
    }
    return list;
}

std::optional<std::string> ReadFileAsBase64(const std::string& source) {
    InterpreterStepCounter += kFileOperationSteps;
    const std::string path = TokensToText(source);
    const std::string full = readablePath(path);
    if (full.empty()) return std::nullopt;
    if (isProtectedDataFile(path)) {
        ReportError(true,
                    LocalizedText(
                        "【文字列操作】セキュリティの都合で、Base64読込では以下のファイルを読み込めません。"),
                    path, ErrorLocationText());
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    const WholeFileRead read = readScriptFile(full, path, &bytes);
    if (read == WholeFileRead::TooLarge) return std::nullopt;
    if (read == WholeFileRead::Missing) return std::string("<NoFile>");
    return Base64Encode(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// The sound is loaded only to learn its length. Like a sound loaded to play,
// one that finds the total of sounds held full first makes room.
int32_t SoundFileLength(const std::string& path) {
    KitHandle sound = Snd_LoadFile(path.c_str());
    if (sound == -1 && Snd_LastLoadLackedRoom() && GlobalSoundManager.ReleaseIdleSounds())
        sound = Snd_LoadFile(path.c_str());
    if (sound == -1) return -1;
    const int32_t length = Snd_GetTotalTime(sound);
    Sys_DeleteHandle(sound);
    return length;
}
