// The interpreter that runs one event command list. Only the fields and
// operations that the variable store, the system variables, the error
// location and the runtime shell use exist so far; the run loop and the
// commands extend this record.
#pragma once

#include <array>
#include <cstdint>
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
    // 1 while a message or choice window that this interpreter opened is pending.
    uint8_t waitMessage = 0;
    // The case that the last branch, choice or key command at each indent chose.
    std::array<int32_t, 500> branchResults{};

    // Runs the interpreter (its deepest child first) for one frame.
    void Run();
    // Clears the interpreter and starts the list (not copied) at line 0.
    void LoadCommandList(const std::vector<EventCommand>* commands, int32_t event, int32_t common);
    // Drops what it runs; as the main interpreter it first collects the
    // auto-run common events again.
    void Reset(bool main);
};

// Draws the text-input box of an interpreter that waits in a string input.
void DrawTextInputBox(Game_EventInterpreter& interpreter);
