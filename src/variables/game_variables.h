// The variable store: self variables of map events per map, the ten integer
// variable sets, the string variables, and the self variables of common
// events. Values are read and written by variable call ID (variable_ids.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/link_record.h"

#include "variables/int_cell_generation.h"

struct SystemStateRecord;
struct Database;

class Game_Variables {
  public:
    IntCellOwnerMark cellOwner;
    // The record behind the system variables and strings: the live SystemState
    // for Variables, a save snapshot's own for the snapshot's store. Not owned.
    SystemStateRecord* systemState = nullptr;
    // The one-shot map for map-event self variables; -1 none.
    int32_t mapOverride = -1;
    // [map][event][slot 0-9]
    std::vector<std::vector<std::vector<int32_t>>> mapSelfVariables;
    // Set 0 the normal variables, sets 1-9 the spare variables.
    std::vector<std::vector<int32_t>> variableSets;
    std::vector<std::string> stringVariables;
    // [common event][slot 0-99]; slots 5-9 are never used as integers.
    std::vector<std::vector<int32_t>> commonSelfInts;
    // [common event][string 0-4], the slots 5-9.
    std::vector<std::vector<std::string>> commonSelfStrings;

    Game_Variables();
    // Builds the store for the global before the data that sizes it is
    // loaded: linked to SystemState, with ten empty sets and nothing else.
    struct BeforeStartup {};
    explicit Game_Variables(BeforeStartup);

    // Empties the store and sizes it from SystemDb and CommonEventList.
    void Reset();
    // Gives common events appended to CommonEventList their self variables
    // (zeros and empty texts) up to count common events.
    void EnsureCommonEventRows(size_t count);
    // Appends the store's section to SaveBuffer; always true.
    bool Save();
    // Reads the section back; false at an over-read (flag set) or a count out
    // of range (flag not set). What was read until then stays.
    bool Load(bool restoreSeed);

    // By variable call ID (variable_ids.cpp). The override database stands in
    // for VariableDb in the range 1,100,000,000-1,199,999,999.
    int32_t GetVariable(int32_t id, Database* overrideDb = nullptr);
    void SetVariable(int32_t id, int32_t value, Database* overrideDb = nullptr);
    std::string GetVariableString(int32_t id, Database* overrideDb = nullptr);
    void SetVariableString(int32_t id, Database* overrideDb, std::string text);
    // A direct pointer to the integer cell an ID names, for compiled common
    // events; null where the ordinary path must be kept.
    int32_t* ResolveIntSlot(int32_t id, int32_t commonIndex);

    // System variables 0-148 and system strings 1-76, through the links.
    int32_t GetSystemVariable(int32_t index);
    void SetSystemVariable(int32_t index, int32_t value);
    std::string GetSystemString(int32_t index);
    void SetSystemString(int32_t index, std::string text);
};

extern Game_Variables Variables;

// The values behind call IDs that the map above the store keeps: the
// current map and the cells of its characters (IDs 9,100,000-9,189,999).
// Left unconnected, reads give 0 and "" (the map -1) and writes do nothing.
struct VariableMapLinksRecord {
    int32_t (*currentMapId)() = [] { return -1; };
    // A cell of a map event or a party member; a member that does not exist
    // reads -1, a map event that does not exist 0.
    int32_t (*readCharacterCell)(int32_t id) = [](int32_t) { return 0; };
    void (*writeCharacterCell)(int32_t id, int32_t value) = [](int32_t, int32_t) {};
    // The image file of cell 9; false when there is no such character.
    bool (*readCharacterImage)(int32_t id, std::string& name) = [](int32_t, std::string&) { return false; };
    void (*writeCharacterImage)(int32_t id, std::string name) = [](int32_t, std::string) {};
};
#define VARIABLE_MAP_LINKS_ENTRIES(X) \
    X(currentMapId)                   \
    X(readCharacterCell)              \
    X(writeCharacterCell)             \
    X(readCharacterImage)             \
    X(writeCharacterImage)
ENGINE_LINK_RECORD(VariableMapLinksRecord, VARIABLE_MAP_LINKS_ENTRIES)
extern VariableMapLinksRecord VariableMapLinks;

// The system variables and strings that the shell keeps, and the live
// SystemState of the save data that a new store links to. Left unconnected,
// reads give 0 and "" and writes do nothing.
struct VariableSystemLinksRecord {
    SystemStateRecord* liveSystemState = nullptr;
    int32_t (*readSystemVariable)(Game_Variables& store, int32_t index) = [](Game_Variables&, int32_t) {
        return 0;
    };
    void (*writeSystemVariable)(Game_Variables& store, int32_t index,
                                int32_t value) = [](Game_Variables&, int32_t, int32_t) {};
    std::string (*readSystemString)(Game_Variables& store, int32_t index) = [](Game_Variables&, int32_t) {
        return std::string();
    };
    void (*writeSystemString)(Game_Variables& store, int32_t index,
                              std::string text) = [](Game_Variables&, int32_t, std::string) {};
};
#define VARIABLE_SYSTEM_LINKS_ENTRIES(X) \
    X(liveSystemState)                   \
    X(readSystemVariable)                \
    X(writeSystemVariable)               \
    X(readSystemString)                  \
    X(writeSystemString)
ENGINE_LINK_RECORD(VariableSystemLinksRecord, VARIABLE_SYSTEM_LINKS_ENTRIES)
extern VariableSystemLinksRecord VariableSystemLinks;

// The map whose events' self variables map-event IDs address; -1 before the first.
int32_t CurrentMapId();
