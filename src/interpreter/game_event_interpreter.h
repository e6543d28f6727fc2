// The interpreter that runs one event command list. Only the fields and
// operations that the variable store, the system variables, the error
// location and the runtime shell use exist so far; the run loop and the
// commands extend this record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EventCommand;

class Game_EventInterpreter {
  public:
    uint8_t isMain = 0;
    int32_t depth = 0;
    int32_t line = 0;  // -1 after the end of a list
    int32_t mapId = 0;
    int32_t eventId = 0;                              // -1 none once a list was cleared or loaded
    int32_t commonId = 0;                             // -1 none, as above
    std::vector<Game_EventInterpreter> children;      // the called event, at most one
    Game_EventInterpreter* parent = nullptr;          // the caller; null for a root
    const std::vector<EventCommand>* list = nullptr;  // null while idle
    // The main interpreter's auto-run common events, by index.
    std::vector<int32_t> autoRunCommonEvents;
    const EventCommand* currentCommand = nullptr;
    // Key input.
    uint8_t waitKey = 0;
    int32_t lastKey = 0;
    int32_t lastPadButton = 0;
    int32_t keyInputRepeat = 0;
    // Text input: the open field (0 none), where its text goes, and the text it is appended to.
    int32_t textInputHandle = 0;
    int32_t textInputTarget = 0;
    int32_t textInputMaxLength = 0;
    std::string textInputText;
    int32_t textInputNoEscape = 0;

    // Values by variable call ID, with the relative IDs made absolute for this event.
    int32_t ReadVariable(int32_t id);
    void WriteVariable(int32_t id, int32_t value);
    std::string ReadVariableString(int32_t id);
    void WriteVariableString(int32_t id, const std::string& text);

    // Runs the interpreter (its deepest child first) for one frame.
    void Run();
    // Clears the interpreter and starts the list (not copied) at line 0.
    void LoadCommandList(const std::vector<EventCommand>* commands, int32_t event, int32_t common);
    // Drops what it runs; as the main interpreter it first collects the
    // auto-run common events again.
    void Reset(bool main);
};
