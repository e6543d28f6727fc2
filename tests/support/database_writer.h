// Writers of the database files: "<stem>.dat" (types, entries and cells, with
// the data-file header) and "<stem>.project" (names and per-field settings),
// and of the three databases of a whole small game.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/byte_writer.h"

class TempFolder;

struct DbFieldSpec {
    std::string name;
    int32_t kind = 1;  // 1 number, 2 text
    int32_t defaultValue = 0;
};

// Cells in code order: numbers[k] is field code 1000 + k, texts[k] 2000 + k.
// Missing cells are written as 0 and the empty text.
struct DbEntrySpec {
    std::vector<int32_t> numbers;
    std::vector<std::string> texts;
};

struct DbTypeSpec {
    std::string name;
    std::string description;
    std::vector<DbFieldSpec> fields;
    std::vector<DbEntrySpec> entries;
    // One per entry; when empty, "<type name><n>" is written for entry n.
    std::vector<std::string> dataNames;
    int32_t dataNameSource = 0;
    // The word before the field count: below -1 a source word follows, -1 none,
    // and 0 or more writes the field count alone.
    int32_t formatMarker = -2;
    // Explicit field codes instead of the ones the kinds give.
    std::vector<int32_t> fieldCodes;
    std::vector<uint8_t> fieldFlags;
    std::vector<std::string> fieldTexts;
    std::vector<std::vector<std::string>> fieldTextLists;
    std::vector<std::vector<int32_t>> fieldIntLists;
};

struct DbFileContents {
    std::vector<DbTypeSpec> types;
    int32_t versionByte = 0xC3;
    int32_t endByte = -1;  // -1: the version byte
    bool utf8 = true;
    std::string codePageLocale = "jpn_jpn.932";  // the texts' code page when not UTF-8
};

// The codes of a type's fields: 1000 + k for the k-th number, 2000 + k for the k-th text.
std::vector<int32_t> DbFieldCodes(const DbTypeSpec& type);

// The ".dat" body (version byte, types, end byte) and the whole file.
std::vector<uint8_t> MakeDatabaseDatBody(const DbFileContents& contents);
std::vector<uint8_t> MakeDatabaseDat(const DbFileContents& contents, DataFileOptions options = {});
std::vector<uint8_t> MakeDatabaseProject(const DbFileContents& contents);

// Writes "<stem>.dat" and "<stem>.project" into the folder; stem is relative
// to it, such as "Data/BasicData/DataBase".
void WriteDatabaseFiles(const TempFolder& folder, const std::string& stem, const DbFileContents& contents,
                        const DataFileOptions& options = {});

// A type with the given fields and entries: in entry d, a number field holds
// its default + d and a text field its name followed by d.
DbTypeSpec MakeDbType(const std::string& name, const std::vector<DbFieldSpec>& fields, int32_t entryCount);
// The text colours (system type 12): one entry of red, green and blue numbers
// per colour, the first one the colour texts start in.
DbTypeSpec MakeTextColourType(const std::vector<std::array<int32_t, 3>>& colours);

// The three databases of a small game:
// - system: 24 types: 0 maps, 1-3 BGM, BGS and SE, 4-6 name lists, 7 places,
//   8-13 images, 14 the normal variables (20), 15-23 the spare sets (15 has 5,
//   16 has 3, the rest 0);
// - user: 0 "Hero" (text "Name", number "HP" default 100, number "MP"), 3
//   entries; 1 "Item" named by its first text (source 1), 2 entries;
// - variable: 0 "Flags" (numbers "A" default 7, "B"; text "Note"), 5
//   entries; 1 "Log" (one text), 2 entries.
struct SmallGameDatabases {
    DbFileContents system;
    DbFileContents user;
    DbFileContents variable;
};

SmallGameDatabases MakeSmallGameDatabases();
// Writes them under "<dataFolder><basicFolder>" in the folder.
void WriteSmallGameDatabases(const TempFolder& folder, const SmallGameDatabases& databases,
                             const std::string& dataFolder = "Data/",
                             const std::string& basicFolder = "BasicData/");
