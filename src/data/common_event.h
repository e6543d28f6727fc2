// The game's common events: numbered command lists any event can call, and
// that run on their own when their trigger says so.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/event_command.h"

struct CommonEvent {
    int32_t id = 0;  // its index in CommonEventList after any load
    std::string name;
    std::u16string nameWide;
    // Low nibble the trigger (1 auto-run, 2 parallel while the condition
    // holds, 3 parallel always, else called only); high nibble the comparison
    // (0 >, 1 >=, 2 ==, 3 <=, 4 <, 5 !=, 6 all bits set; 7 and above never hold).
    uint8_t condition = 0x20;
    int32_t conditionVariable = 2000000;  // variable call ID of the left side
    int32_t conditionValue = 0;
    uint8_t optionA = 0;
    uint8_t optionB = 0;
    std::vector<EventCommand> commands = std::vector<EventCommand>(1);
    std::vector<uint8_t> extraBytes = std::vector<uint8_t>(1, 0);
    std::string extraText;
    std::u16string extraTextWide;
    // The ten arguments of a call: five numbers and five texts.
    std::vector<std::string> argumentTexts = std::vector<std::string>(11);
    std::vector<std::u16string> argumentTextsWide = std::vector<std::u16string>(11);
    std::vector<uint8_t> argumentBytes = std::vector<uint8_t>(10, 0);
    std::vector<std::vector<std::string>> argumentItemTexts = std::vector<std::vector<std::string>>(10);
    std::vector<std::vector<std::u16string>> argumentItemTextsWide =
        std::vector<std::vector<std::u16string>>(10);
    std::vector<std::vector<int32_t>> argumentItemValues = std::vector<std::vector<int32_t>>(10);
    std::vector<int32_t> argumentDefaults = std::vector<int32_t>(5, 0);
    std::array<std::string, 100> selfVariableNames;
    std::array<std::u16string, 100> selfVariableNamesWide;
    int32_t numberA = 0;
    std::string textA;
    std::u16string textAWide;
    // The self variable whose value a call returns to its caller; -1 none.
    int32_t returnSlot = -1;
    std::string returnText;
    std::u16string returnTextWide;

    // Reads one record from DataReader in place; false when it is damaged.
    // A marker of an unknown version gets its message box only with
    // showMessages.
    bool Read(bool showMessages = true);
};

// Indexed by common-event ID; one default record with ID 0 at program start.
extern std::vector<CommonEvent> CommonEventList;
// Common-event name to ID, and inserted ".common" file names to their index.
extern std::map<std::string, int32_t> CommonEventNameIndex;
extern std::map<std::string, int32_t> InsertedCommonFiles;

// Reads DataFolderName + name into the list from index 0 on; records past
// the file's count stay. 1 on success, 0 on failure (after the loader's
// message box where it shows one).
int32_t LoadCommonEvents(std::vector<CommonEvent>& list, const std::string& name);
// Reads an extra ".common" file into the list from index first on (the list
// grows as needed): the count of records, or -1 when the file cannot be
// opened or is not such a file.
int32_t LoadExtraCommonEvents(std::vector<CommonEvent>& list, const std::string& path, int32_t first);
// Makes the list exactly count long and numbers records by their index.
void ResizeCommonEventList(std::vector<CommonEvent>& list, int32_t count);

// Magic numbers of the extra file: texts in the game's code page, or UTF-8.
constexpr int32_t kExtraCommonEventsCodePage = 0x030C386C;
constexpr int32_t kExtraCommonEventsUtf8 = 0x030C386D;
