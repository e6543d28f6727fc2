// Loops and labels: endless and counted loops, break, continue, the loop
// end, and jumps to labels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct EventCommand;
class Game_EventInterpreter;

// Loop (170).
bool CmdLoopStart(Game_EventInterpreter& interpreter, const EventCommand& command);
// Break loop (171).
bool CmdLoopBreak(Game_EventInterpreter& interpreter, const EventCommand& command);
// Continue loop (176).
bool CmdLoopContinue(Game_EventInterpreter& interpreter, const EventCommand& command);
// Counted loop (179).
bool CmdLoopCount(Game_EventInterpreter& interpreter, const EventCommand& command);
// Loop end (498).
bool CmdLoopEnd(Game_EventInterpreter& interpreter, const EventCommand& command);
// Jump to label (213).
bool CmdJumpToLabel(Game_EventInterpreter& interpreter, const EventCommand& command);

// Passes left in a loop entered by its start command: endless loops count
// down from here.
constexpr int32_t kEndlessLoopPasses = 2000000000;

// Where a jump to a label lands and how the loop stacks change on the way:
// each operation pops both stacks (first value -1) or pushes an indent and
// its passes left.
struct LabelJump {
    int32_t target = -1;  // -1: no label of that name
    std::vector<std::pair<int32_t, int32_t>> operations;
};

// The first label (212) of the list whose name equals name, seen from the
// jump on currentLine. labelName gives the name of a label command.
LabelJump FindLabel(const std::vector<EventCommand>& list, int32_t currentLine, const std::string& name,
                    const std::function<std::string(const EventCommand&)>& labelName);

// Loop codes, plain and compiled.
inline bool IsLoopStartCode(int32_t code) {
    return code == 170 || code == 179 || code == 179000;
}
inline bool IsLoopEndCode(int32_t code) {
    return code == 498 || code == 498000 || code == 498001;
}
