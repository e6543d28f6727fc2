// Finding the game data before Game.dat is read: whether the data lie in the
// data folder or in archives, which archive extension and variant the game
// uses, and the key string its archives were made with. The key string may
// come from a key table of the game's own (a scrambled or AES-protected file
// among the key-table candidates, or GameFile.data) or be one of the built-in
// keys of the variants. The layouts of the key tables (strides, seeds, check
// values) and the built-in keys are key material.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern const char* const kArchiveExtensions[8];
extern const char* const kKeyTableBaseNames[5];

// -1 neither file nor folder; 0 no file but a folder of the name without its
// extension; -2 not an archive; 9 an archive of another version; 10 to 13
// variants 0, 300, 314 and 331; -3 any other variant.
int ProbeArchive(const std::string& utf8Path);

// The key string of the game's key table (empty when none is found). Mode -1
// is the first search, mode 0 the one made when the data are a plain folder.
// A table of the forms 0xA0 or 0xA1 that passes its check also sets the
// archive extension (with its dot).
std::string FindGameData(int mode, std::string* archiveExtension);
// The key string hidden in Data/GameFile.data, or empty.
std::string GameFileTable();

// The built-in key strings of archive types 10 to 13 (probe results); empty
// for any other.
std::string BuiltInArchiveKey(int archiveType);
// The variant code of a probe result: 225, 300, 313, 331, or 0.
int ArchiveVariantCode(int archiveType);

// The start-up search: key table, probe of the data archive, the archives of
// a plain data folder, and the key string; then, for every game, the engine's
// key file, without which it stops. On a stop it has shown its message box
// and ok is false.
struct GameDataSearch {
    bool ok = false;
    int archiveType = 0;  // 0 for a plain data folder
    int variantCode = 0;
    int variantNumber = 0;  // 331 for type 13, else 0
    int loadMode = 0;       // 2: archives are preloaded whole
    std::string keyString;
};
GameDataSearch SearchGameData();
// Whether a folder holds a game: its basic data, Game.dat in one of the
// basic-data folders (those of -basic and -basic2, then BasicData/) of its
// data folder, or an archive that stands for it there (for the data folder
// beside it, or for a folder on the way down to Game.dat), with the archive
// extension a key table there may choose; or archives of that extension in
// its data folder, which the start-up reads; names in any letter case. A data
// folder alone is no game: a desktop may hold one of its own. Looked at
// beneath the game folder opened for it.
bool FolderHoldsGameData(const std::string& folder, const std::vector<std::string>& basicDataFolders);
// The stop of a start that found no game: a box that names every folder
// looked at and says how a game is started. Nothing is written in them, not
// even the error log: none is the game's.
void ReportNoGameData(const std::vector<std::string>& folders);
// Hands the extension, the key string and the plain-files setting to the reader.
void HandArchiveSettingsToReader(const GameDataSearch& search);

// ---- key-table layouts, shared with the tools that write key tables ----

constexpr uint8_t kKeyTableFormGameFile = 0xE5;
constexpr uint8_t kKeyTableFormScrambled = 0xA0;
constexpr uint8_t kKeyTableFormProtected = 0xA1;
constexpr size_t kKeyTableScrambledCheckOffset = 23735;
constexpr size_t kGameFileDataCheckOffset = 17725;
constexpr size_t kKeyTableProtectedMinSize = 32;

// Where the count key characters lie in a table of a form (0xA0, 0xA1, or
// 0xE5 for GameFile.data); empty when they do not fit the file.
std::vector<size_t> KeyTableCharPositions(uint8_t form, size_t count, const uint8_t* file, size_t size);
uint8_t KeyTableCheckValue(uint8_t form);
// XORs bytes from..to with the rand stream of a form, seeded from its seed byte.
void KeyTableRandScramble(uint8_t form, uint8_t* file, size_t from, size_t to, uint8_t seedByte);
// The AES key and counter block of a protected table.
void KeyTableProtectedKey(const uint8_t* file, size_t size, uint8_t key[16], uint8_t counter[16]);
