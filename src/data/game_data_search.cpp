/*
 * Finds the game's data and the key and archive settings that the file layer opens it with. A key
 * table is the first base-name and extension pair whose file lacks the archive signature.
 * According to its form byte the table is unscrambled or decrypted, and its key is gathered from
 * bytes at positions derived from the engine's key material. SearchGameData probes the archive
 * beside the data folder, or for a plain folder each archive inside it, and picks the key by
 * archive type; FolderHoldsGameData runs the same probes on a candidate folder. The key-table
 * search may replace ArchiveExtensionName, so paths built from it must be built after the search.
 */
#include "data/game_data_search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/error_report.h"
#include "base/paths.h"
#include "base/string_utils.h"
#include "data/archive/archive_aes.h"
#include "data/archive/archive_cipher_engine.h"
#include "data/archive/archive_variant.h"
#include "data/key_material.h"
#include "data/msvc_rand.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/window/message_box.h"
#include "texts/localized_text.h"

// Byte 2 of a scrambled or protected key table indexes this list to choose the archive extension.
const char* const kArchiveExtensions[8] = {".zerk",   ".data",    ".pak", ".bin",
                                           ".assets", ".content", ".res", ".resource"};
// Tried in this order, each with every extension; the first existing file without the archive
// signature is taken as the key table.
const char* const kKeyTableBaseNames[5] = {"Game", "List", "Data2", "GameFile", "BasicData2"};

namespace {

constexpr size_t kGameFileMaxCount = 23;
constexpr size_t kKeyStringMax = 63;

// Any form other than scrambled and protected uses the gamefile names.
std::string formPrefix(uint8_t form) {
    switch (form) {
        case kKeyTableFormScrambled:
            return "key_table.scrambled_";
        case kKeyTableFormProtected:
            return "key_table.protected_";
        default:
            return "key_table.gamefile_";
    }
}

uint32_t keyInt(const std::string& name) {
    return static_cast<uint32_t>(KeyMaterial_GetInt(name, 0));
}

// A plain file, found whatever its letter case.
bool readPlainFile(const std::string& path, std::vector<uint8_t>* bytes) {
    // Reads the whole file in 64 KiB chunks. bytes is cleared only once the file opens, so a
    // failure leaves it untouched, and an empty file still counts as read.
    bool exists = false;
    std::string actual = Fil_ResolvePlainPath(path, &exists);
    FILE* f = exists ? GameFiles_OpenReadStream(actual) : nullptr;
    if (!f) return false;
    bytes->clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}

bool isFolder(const std::string& path) {
    bool exists = false;
    std::string actual = Fil_ResolvePlainPath(path, &exists);
    return exists && GameFiles_IsFolder(actual);
}

// Every position must lie inside file, which KeyTableCharPositions ensures; keys are cut to 63
// characters.
std::string gather(const std::vector<uint8_t>& file, const std::vector<size_t>& positions) {
    std::string key;
    for (size_t p : positions)
        key.push_back(static_cast<char>(file[p]));
    if (key.size() > kKeyStringMax) key.resize(kKeyStringMax);
    return key;
}

std::string dataFolderWithoutSlash() {
    std::string d = DataFolderName;
    if (!d.empty() && d.back() == '/') d.pop_back();
    return d;
}

// The archive that stands for the whole data folder, beside it. The player
// may have named a data folder outside the game folder: its archive is read
// there too.
std::string dataArchivePathIn(const std::string& folder) {
    // folder must end with a separator: Game/ with data folder Data/ and extension .pak gives
    // Game/Data.pak.
    return folder + dataFolderWithoutSlash() + ArchiveExtensionName;
}

std::string dataArchivePath() {
    return dataArchivePathIn(GameFolder);
}

constexpr char kNoDataFolderText[] =
    "以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s";

// A stop message of the start-up, filled with the names it reports.
template <class... Names>
void stopBox(const char* key, const Names&... names) {
    // Each name must be a std::string; the names fill the localized format in order.
    ReportStartupStop(FormatText(LocalizedText(key), names.c_str()...), "Error!");
}

// Steps a wrapping 32-bit linear congruential state and takes one byte of it from bit shift up,
// with shift kept within 0 to 31. For example, seed 1, multiplier 3, increment 0 and shift 0 give
// the characters 3, 9 and 27. Zero bytes become spaces, so the key holds no NUL when it is passed
// on as a C string.
std::string generatedKey(const std::string& prefix, size_t length) {
    uint32_t state = keyInt(prefix + "seed");
    const uint32_t multiplier = keyInt(prefix + "multiplier");
    const uint32_t increment = keyInt(prefix + "increment");
    const uint32_t shift = keyInt(prefix + "shift") & 31;
    std::string key;
    for (size_t i = 0; i < length; ++i) {
        state = state * multiplier + increment;
        char c = static_cast<char>((state >> shift) & 0xFF);
        key.push_back(c == 0 ? ' ' : c);
    }
    return key;
}

}  // namespace

// Returns no positions when count is 0, file is null, or the last position would not fall before
// end; otherwise it returns count positions, one stride apart.
std::vector<size_t> KeyTableCharPositions(uint8_t form, size_t count, const uint8_t* file, size_t size) {
    std::vector<size_t> positions;
    if (count == 0 || !file) return positions;
    const std::string prefix = formPrefix(form);
    size_t first, stride, end;
    // The protected form spans bytes 30 to size - 2. Its stride comes from header bytes 3, 5, 6
    // and 7 and the size, limited to 1 through widest so that all positions fit: size 130 and
    // count 10 give end 129 and widest 9, and at most a last position of 111.
    if (form == kKeyTableFormProtected) {
        if (size < kKeyTableProtectedMinSize) return positions;
        first = 30;
        end = size - 1;
        const size_t widest = (end - first) / count;
        if (widest == 0) return positions;
        const uint32_t mix = (file[3] ^ file[5] ^ file[6] ^ file[7] ^ static_cast<uint32_t>(size)) *
                                 keyInt(prefix + "stride_mul") +
                             keyInt(prefix + "stride_add");
        stride = mix % widest + 1;
    } else {
        // The other forms run from byte 20 or 30 to their check offset, cut to the file size.
        // Their stride comes only from count and key material, with a modulus of 0 counting as 1,
        // so the fit check below may still refuse it.
        first = form == kKeyTableFormScrambled ? 30 : 20;
        end = form == kKeyTableFormScrambled ? kKeyTableScrambledCheckOffset : kGameFileDataCheckOffset;
        if (end > size) end = size;
        const uint32_t mod = keyInt(prefix + "stride_mod");
        stride =
            (static_cast<uint32_t>(count) * keyInt(prefix + "stride_mul") + keyInt(prefix + "stride_add")) %
                (mod ? mod : 1) +
            1;
    }
    if (first + (count - 1) * stride >= end) return positions;
    for (size_t i = 0; i < count; ++i)
        positions.push_back(first + i * stride);
    return positions;
}

uint8_t KeyTableCheckValue(uint8_t form) {
    return static_cast<uint8_t>(keyInt(formPrefix(form) + "check"));
}

// XORs the bytes from from to to - 1, so running it twice with the same seed restores them; each
// byte takes the low eight bits of a Next() value shifted right by 12.
void KeyTableRandScramble(uint8_t form, uint8_t* file, size_t from, size_t to, uint8_t seedByte) {
    MsvcRand rand(seedByte ^ keyInt(formPrefix(form) + "seed_xor"));
    for (size_t i = from; i < to; ++i)
        file[i] ^= static_cast<uint8_t>(rand.Next() >> 12);
}

// Each seed byte is one header byte (3, 5, 6 or 7) XORed with the matching byte of size and of the
// key integer, lowest byte first. findGameDataIn checks the size against kKeyTableProtectedMinSize
// before calling this.
void KeyTableProtectedKey(const uint8_t* file, size_t size, uint8_t key[16], uint8_t counter[16]) {
    const uint32_t mix = keyInt("key_table.protected_seed_xor");
    const uint8_t seed[4] = {
        static_cast<uint8_t>(file[3] ^ size ^ mix),
        static_cast<uint8_t>(file[5] ^ (size >> 8) ^ (mix >> 8)),
        static_cast<uint8_t>(file[6] ^ (size >> 16) ^ (mix >> 16)),
        static_cast<uint8_t>(file[7] ^ (size >> 24) ^ (mix >> 24)),
    };
    CipherEngineKey(seed, key, counter);
}

// Returns -1 when neither the file nor a folder at the path without its extension exists, and 0
// when only such a folder exists. Returns -2 for a file shorter than 2 bytes or without the D X
// signature, which is how key tables are found. Returns 9 for a signed file whose 16-bit value at
// bytes 2 and 3 is not 8, 10 to 13 for the known values at bytes 46 and 47, and -3 for any other
// value.
int ProbeArchive(const std::string& utf8Path) {
    std::vector<uint8_t> head;
    bool exists = false;
    std::string actual = Fil_ResolvePlainPath(utf8Path, &exists);
    FILE* f = exists ? GameFiles_OpenReadStream(actual) : nullptr;
    if (!f) {
        // The extension is cut only when the dot follows the last separator: Game/Data.pak probes
        // Game/Data, while a.b/Data stays whole.
        size_t dot = utf8Path.rfind('.');
        size_t sep = utf8Path.find_last_of("/\\");
        std::string stem = (dot != std::string::npos && (sep == std::string::npos || dot > sep))
                               ? utf8Path.substr(0, dot)
                               : utf8Path;
        return isFolder(stem) ? 0 : -1;
    }
    // The header starts zero-filled, so a signed file shorter than 48 bytes reads variant 0 and
    // probes as 10.
    uint8_t header[64] = {};
    size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (got < 2 || header[0] != 'D' || header[1] != 'X') return -2;
    if ((header[2] | (header[3] << 8)) != 8) return 9;
    const uint32_t variant = static_cast<uint32_t>(header[46]) | (static_cast<uint32_t>(header[47]) << 8);
    switch (variant) {
        case 0:
            return 10;
        case 300:
            return 11;
        case 314:
            return 12;
        case 331:
            return 13;
        default:
            return -3;
    }
}

namespace {

// Byte 9, the count, comes before the range that gets unscrambled, and that range stops before the
// check byte. Any failed check gives an empty key, and so do positions that do not fit.
std::string gameFileTableIn(const std::string& gameFolder) {
    std::vector<uint8_t> file;
    const std::string path = gameFolder + DataFolderName + "GameFile." + "data";
    if (!readPlainFile(path, &file) || file.size() <= kGameFileDataCheckOffset) return {};
    KeyTableRandScramble(kKeyTableFormGameFile, file.data(), 10, kGameFileDataCheckOffset, file[4]);
    const size_t count = file[9];
    if (count > kGameFileMaxCount ||
        file[kGameFileDataCheckOffset] != KeyTableCheckValue(kKeyTableFormGameFile))
        return {};
    return gather(file, KeyTableCharPositions(kKeyTableFormGameFile, count, file.data(), file.size()));
}

// The key-table search of the game in gameFolder.
std::string findGameDataIn(const std::string& gameFolder, int mode, std::string* archiveExtension) {
    const std::string folder = gameFolder + dataFolderWithoutSlash() + "/";
    std::string table;
    for (const char* base : kKeyTableBaseNames) {
        for (const char* ext : kArchiveExtensions) {
            std::string candidate = folder + base + ext;
            if (ProbeArchive(candidate) == -2) {
                table = candidate;
                break;
            }
        }
        if (!table.empty()) break;
    }
    std::vector<uint8_t> file;
    if (table.empty() || !readPlainFile(table, &file) || file.empty()) return {};

    const uint8_t form = file[0];
    std::string key;
    if (form == kKeyTableFormGameFile) return gameFileTableIn(gameFolder);
    if (form == kKeyTableFormScrambled) {
        if (file.size() <= 20) return {};
        KeyTableRandScramble(form, file.data(), 20, std::min(kKeyTableScrambledCheckOffset, file.size()),
                             file[4]);
        const size_t count = file[19];
        if (mode == 0 && count == 0) return gameFileTableIn(gameFolder);
        if (file.size() <= kKeyTableScrambledCheckOffset ||
            file[kKeyTableScrambledCheckOffset] != KeyTableCheckValue(form))
            return {};
        auto positions = KeyTableCharPositions(form, count, file.data(), file.size());
        if (positions.size() != count) return {};
        key = gather(file, positions);
    } else if (form == kKeyTableFormProtected) {
        // The last byte is the check. Bytes 30 up to the one before it are decrypted, so the
        // header and the check stay as stored.
        if (file.size() < kKeyTableProtectedMinSize || file.back() != KeyTableCheckValue(form)) return {};
        uint8_t aesKey[16], counter[16];
        KeyTableProtectedKey(file.data(), file.size(), aesKey, counter);
        AesCtr aes;
        AesInit(&aes, aesKey, counter);
        AesCtrXcrypt(&aes, file.data() + 30, file.size() - 31);
        const size_t count = file[19];
        auto positions = KeyTableCharPositions(form, count, file.data(), file.size());
        if (positions.size() != count) return {};
        key = gather(file, positions);
    } else {
        return {};
    }
    if (archiveExtension && file[2] < 8) *archiveExtension = kArchiveExtensions[file[2]];
    return key;
}

// A file of the archive format, whatever its version: what the start-up
// reads, or reports as data of another version.
bool isArchive(const std::string& path) {
    const int type = ProbeArchive(path);
    return type == 9 || type == -3 || (type >= 10 && type <= 13);
}

}  // namespace

std::string GameFileTable() {
    return gameFileTableIn(ExeFolder());
}

std::string FindGameData(int mode, std::string* archiveExtension) {
    return findGameDataIn(ExeFolder(), mode, archiveExtension);
}

// Types 10 and 11 use stored keys, which are empty when the key material lacks them; types 12 and
// 13 generate 45 and 52 characters; other types have no key.
std::string BuiltInArchiveKey(int archiveType) {
    switch (archiveType) {
        case 10:
            return KeyMaterial_Get("builtin_key.type10").value_or("");
        case 11:
            return KeyMaterial_Get("builtin_key.type11").value_or("");
        case 12:
            return generatedKey("builtin_key.type12_", 45);
        case 13:
            return generatedKey("builtin_key.type13_", 52);
        default:
            return {};
    }
}

int ArchiveVariantCode(int archiveType) {
    switch (archiveType) {
        case 10:
            return 225;
        case 11:
            return 300;
        case 12:
            return 313;
        case 13:
            return 331;
        default:
            return 0;
    }
}

// FindGameData(-1) runs first because it may change ArchiveExtensionName, which dataArchivePath
// reads. Probe results of -1 and -3 stop at once, and 0 means a plain data folder.
GameDataSearch SearchGameData() {
    GameDataSearch result;
    const std::string k1 = FindGameData(-1, &ArchiveExtensionName);
    const std::string probed = dataArchivePath();
    GameFiles_OpenDataArchive(probed);
    int r = ProbeArchive(probed);
    if (r == -1) {
        stopBox(kNoDataFolderText, GameFolder + DataFolderName);
        return result;
    }
    if (r == -3) {
        stopBox("以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n %s", probed);
        return result;
    }
    std::string shown = probed;
    std::string k0;
    // Every archive of the extension in the data folder must share one known type. A second type,
    // an unknown version or the old format stops the start-up, naming the file, and ends the scan.
    // The current folder is restored before returning, and with no archive found r becomes 0.
    if (r == 0) {
        k0 = FindGameData(0, &ArchiveExtensionName);
        Fil_SetCurrentDir(DataPath.c_str());
        int accepted = 0;
        std::string lastAccepted;
        bool stopped = false;
        FileFindEntry entry;
        // Every name, also one that reads as no text in the code page the
        // engine starts with: Game.dat has not named the game's yet.
        FileFindHandle find = Fil_StreamFindFirstOfEveryName(("*" + ArchiveExtensionName).c_str(), &entry);
        for (int more = find == -1 ? -1 : 0; more == 0 && !stopped; more = Fil_StreamFindNext(find, &entry)) {
            if (entry.isDirectory) continue;
            const int type = ProbeArchive(entry.name);
            if (type >= 10 && type <= 13) {
                if (accepted != 0 && accepted != type) {
                    stopBox(
                        "以下の2つの暗号化データの種類が異なります。\r\n暗号化のバージョンが統一されていなけ"
                        "ればデー"
                        "タを読み込むことはできません。\r\n起動を中断します。\r\n\r\n %s\r\n\r\n %s",
                        lastAccepted, entry.name);
                    stopped = true;
                }
                accepted = type;
                lastAccepted = entry.name;
            } else if (type == -3) {
                stopBox(
                    "以下の暗号化データは、現在の Game.exe "
                    "では\r\n動作させられない未知のバージョンのため読み込め"
                    "ません。\r\n起動を中断します。\r\n\r\n %s",
                    entry.name);
                stopped = true;
            } else if (type == 9) {
                stopBox(
                    "以下の暗号化データは、古すぎるフォーマットのため\r\n読み込むことができませんでした。\r\n"
                    "起動"
                    "を中断します。\r\n\r\n %s",
                    entry.name);
                stopped = true;
            }
        }
        if (find != -1) Fil_StreamFindClose(find);
        Fil_SetCurrentDir(GameFolder.c_str());
        if (stopped) return result;
        r = accepted;
        if (!lastAccepted.empty()) shown = DataFolderName + lastAccepted;
    }
    result.archiveType = r;
    result.variantCode = ArchiveVariantCode(r);
    // k0 is found only on the plain-folder path, so a type 10 archive beside the data folder takes
    // the built-in key. Only 0, a plain folder without archives, reaches default, which takes the
    // key from the mode -1 search.
    switch (r) {
        case 10:
            result.keyString = k0.empty() ? BuiltInArchiveKey(10) : k0;
            break;
        case 11:
        case 12:
            result.keyString = BuiltInArchiveKey(r);
            break;
        case 13:
            result.keyString = BuiltInArchiveKey(13);
            result.loadMode = 2;
            result.variantNumber = 331;
            SetArchiveVariant(331);
            break;
        case -2:
        case 9:
            stopBox(
                "以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデータと認識できませんでし"
                "た。起"
                "動を中止します。\r\n\r\n %s",
                shown);
            return result;
        default:
            result.archiveType = 0;
            result.keyString = k1;
            break;
    }
    // Archives open only with the engine's key material, and every save is
    // scrambled with it, plain games' too: without it an archived game would
    // fail as if its data were missing, and a plain one would end at its
    // first save or load with all played since the start lost. So no game
    // starts.
    if (!KeyMaterial_Usable()) {
        ReportStartupStop(KeyMaterial_UnusableText(), "Error!");
        return result;
    }
    result.ok = true;
    return result;
}

// Checks in start-up order: a Game.dat file under any listed folder, then the archive beside the
// data folder, then archives standing for folders on the way to each entry, then any archive of
// the extension in the data folder. extension is a local copy, so ArchiveExtensionName never
// changes here.
bool FolderHoldsGameData(const std::string& folder, const std::vector<std::string>& basicDataFolders) {
    const bool dataFolder = isFolder(folder + DataFolderName);
    if (dataFolder)
        for (const std::string& entry : basicDataFolders) {
            bool exists = false;
            const std::string gameDat =
                Fil_ResolvePlainPath(folder + DataFolderName + entry + "Game.dat", &exists);
            if (exists && !GameFiles_IsFolder(gameDat)) return true;
        }
    // The archive extension the start-up would take there: a key table in the data folder may choose it.
    std::string extension = ArchiveExtensionName;
    findGameDataIn(folder, -1, &extension);
    const std::string archive = folder + dataFolderWithoutSlash() + extension;
    GameFiles_OpenDataArchive(archive);
    if (isArchive(archive)) return true;
    if (!dataFolder) return false;
    findGameDataIn(folder, 0, &extension);
    for (const std::string& entry : basicDataFolders) {
        // An archive stands for each folder on the way, as the reader looks for one.
        std::string way = dataFolderWithoutSlash();
        // With data folder Data/, the entry a/b/ probes Data/a and then Data/a/b. Empty segments
        // are skipped, and a last segment without a trailing separator is not probed.
        for (size_t at = 0;;) {
            const size_t slash = entry.find_first_of("/\\", at);
            if (slash == std::string::npos) break;
            if (slash > at) {
                way += "/" + entry.substr(at, slash - at);
                if (isArchive(folder + way + extension)) return true;
            }
            at = slash + 1;
        }
    }
    // Archives of the extension in the data folder, whatever folders they stand for: the start-up
    // reads them, and says by their names what is wrong with them (two kinds, an unknown version).
    const std::string data = folder + DataFolderName;
    bool found = false;
    FileFindEntry entry;
    FileFindHandle find = Fil_StreamFindFirstOfEveryName((data + "*" + extension).c_str(), &entry);
    for (int more = find == -1 ? -1 : 0; more == 0 && !found; more = Fil_StreamFindNext(find, &entry))
        found = !entry.isDirectory && isArchive(data + entry.name);
    if (find != -1) Fil_StreamFindClose(find);
    return found;
}

// Lists each folder on its own line, indented by one space.
void ReportNoGameData(const std::vector<std::string>& folders) {
    std::string named;
    for (const std::string& folder : folders)
        named += (named.empty() ? " " : "\r\n ") + folder;
    const std::string basicData = DataFolderName + "BasicData/Game.dat";
    const std::string text = FormatText(
        LocalizedText(
            "ゲームが見つかりませんでした。起動を中止します。\r\n\r\n以下のフォルダには、どれもゲームの基本"
            "データ（%s、またはそれを収めた暗号化データ）がありません。\r\n\r\n%s\r\n\r\nゲームは、ゲ"
            "ームのフォルダ（Data フォルダのあるフォルダ）に置いた Game か、その Game へのリンクから起"
            "動します。"),
        basicData.c_str(), named.c_str());
    ShowMessageBox(text.c_str(), "Error!");
}

// Takes the key chosen by SearchGameData. The archive path is rebuilt because the search may have
// changed the extension, which the file layer receives without its dot, so .pak becomes pak.
void HandArchiveSettingsToReader(const GameDataSearch& search) {
    // The search of a plain data folder may have chosen another extension.
    GameFiles_OpenDataArchive(dataArchivePath());
    std::string extension = ArchiveExtensionName;
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    Fil_SetArchiveExtension(extension.c_str());
    Fil_SetArchiveKeyString(search.keyString.c_str());
    Fil_ClearArchiveOption();
}
