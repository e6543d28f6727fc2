/*
 * Runs the interpreter's loops and label jumps on two parallel stacks, loopIndents and loopCounts,
 * which the loop commands push, count down and pop while moving the current line back to a loop's
 * start or forward past its end. A count of 0 or less ends the loop at its next end. A label jump
 * either replays a list of push and pop operations stored in the command, or has FindLabel work
 * them out by scanning the list.
 */
#include "interpreter/cmd_loop.h"

#include <deque>

#include "base/size_limits.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "interpreter/wrap_arithmetic.h"

namespace {

// Indents above 127 read as negative, so a stored 255 compares equal to -1.
int32_t signedIndent(const EventCommand& command) {
    return static_cast<int8_t>(command.indent);
}

int32_t listSize(const Game_EventInterpreter& in) {
    return in.list ? static_cast<int32_t>(in.list->size()) : 0;
}

// Moves back from the line before the current one to the nearest command of
// the given indent; stays put when there is none.
void moveBackToIndent(Game_EventInterpreter& in, int32_t indent) {
    const int32_t size = listSize(in);
    for (int32_t i = in.line - 1; i >= 0; --i) {
        // The size check covers a line that sits past the end of the list.
        if (i < size && signedIndent((*in.list)[static_cast<size_t>(i)]) == indent) {
            in.line = i;
            return;
        }
    }
}

}  // namespace

void Game_EventInterpreter::PushLoop(int32_t indent, int32_t passes) {
    // When a stack is full, the outermost loop is dropped, so the newest loops are kept.
    if (loopIndents.size() >= kMaxLoopStack) loopIndents.erase(loopIndents.begin());
    if (loopCounts.size() >= kMaxLoopStack) loopCounts.erase(loopCounts.begin());
    loopIndents.push_back(indent);
    loopCounts.push_back(passes);
}

// The stacks may be uneven: the end of a list empties only loopIndents.
void Game_EventInterpreter::PopLoop() {
    if (!loopIndents.empty()) loopIndents.pop_back();
    if (!loopCounts.empty()) loopCounts.pop_back();
}

void Game_EventInterpreter::LoopRepeat() {
    if (loopIndents.empty()) return;
    const int32_t indent = loopIndents.back();
    // The count is lowered here because going back this way skips CmdLoopEnd's own decrement.
    if (!loopCounts.empty()) loopCounts.back() -= 1;
    moveBackToIndent(*this, indent);
}

void Game_EventInterpreter::LoopExit() {
    if (loopIndents.empty() || !list) return;
    const int32_t indent = loopIndents.back();
    const int32_t last = static_cast<int32_t>(list->size()) - 1;
    // The search stops before the list's last line. With no matching end found, the stacks and the
    // line stay as they are.
    for (int32_t i = line + 1; i < last; ++i) {
        const EventCommand& c = (*list)[static_cast<size_t>(i)];
        const int32_t code = CommandInt(c, 0);
        if ((code == 498 || (code >= 498000 && code <= 498999)) && signedIndent(c) == indent) {
            PopLoop();
            line = i;
            return;
        }
    }
}

bool CmdLoopStart(Game_EventInterpreter& in, const EventCommand& command) {
    in.PushLoop(signedIndent(command), kEndlessLoopPasses);
    return true;
}

bool CmdLoopCount(Game_EventInterpreter& in, const EventCommand& command) {
    const int32_t passes = in.ReadVariable(CommandInt(command, 1));
    // The count holds the passes after the first. For 3 passes it starts at 2, and the ends see 2,
    // 1 and then 0, which pops. WrapSub wraps INT32_MIN round to INT32_MAX rather than
    // overflowing.
    in.PushLoop(signedIndent(command), WrapSub(passes, 1));
    // A count of zero or less skips the body by jumping straight to the loop's end.
    if (in.ReadVariable(CommandInt(command, 1)) <= 0) in.LoopExit();
    return true;
}

bool CmdLoopBreak(Game_EventInterpreter& in, const EventCommand&) {
    in.LoopExit();
    return true;
}

bool CmdLoopContinue(Game_EventInterpreter& in, const EventCommand&) {
    if (in.loopCounts.empty() || in.loopCounts.back() > 0)
        in.LoopRepeat();
    else
        in.LoopExit();
    return true;
}

bool CmdLoopEnd(Game_EventInterpreter& in, const EventCommand& command) {
    // An empty count stack also pops loopIndents here, which keeps the two stacks in step after
    // they have become uneven.
    if (in.loopCounts.empty() || in.loopCounts.back() <= 0) {
        in.PopLoop();
        return true;
    }
    in.loopCounts.back() -= 1;
    moveBackToIndent(in, signedIndent(command));
    return true;
}

bool CmdJumpToLabel(Game_EventInterpreter& in, const EventCommand& command) {
    const std::vector<int32_t>& b = command.block;
    if (!b.empty()) {
        // Stored jump layout: b[1] is the target line, b[2] the number of pairs, and each pair
        // from b[3] holds an indent (-1 for a pop) and a count of passes.
        const int32_t pairs = b.size() > 2 ? b[2] : 0;
        for (int32_t k = 0; k < pairs && 4 + 2 * static_cast<size_t>(k) < b.size(); ++k) {
            const int32_t first = b[3 + 2 * static_cast<size_t>(k)];
            if (first == -1)
                in.PopLoop();
            else
                in.PushLoop(first, b[4 + 2 * static_cast<size_t>(k)]);
        }
        if (b.size() > 1) in.line = b[1];
        return true;
    }
    if (!in.list || command.texts.empty()) return true;
    auto expand = [&in](const std::string& text) {
        return ExpandTextCodes(in.eventId, in.commonId, in.mapId, false, false, nullptr, nullptr, false,
                               text);
    };
    const LabelJump jump =
        FindLabel(*in.list, in.line, expand(command.texts[0]),
                  [&](const EventCommand& label) { return expand(CommandText(label, 0)); });
    if (jump.target < 0) return true;
    for (const auto& [first, second] : jump.operations) {
        if (first == -1)
            in.PopLoop();
        else
            in.PushLoop(first, second);
    }
    in.line = jump.target;
    return true;
}

LabelJump FindLabel(const std::vector<EventCommand>& list, int32_t currentLine, const std::string& name,
                    const std::function<std::string(const EventCommand&)>& labelName) {
    enum class Mode { Before, After, Back };
    struct Marker {
        int32_t indent;
        bool endless;
    };
    // A loop re-entered by the jump gets kEndlessLoopPasses when it was started by code 170, and
    // otherwise a count of 0, so its next end pops it.
    auto push = [](const Marker& m) {
        return std::pair<int32_t, int32_t>{m.indent, m.endless ? kEndlessLoopPasses : 0};
    };
    const std::pair<int32_t, int32_t> pop{-1, -1};

    LabelJump jump;
    std::vector<Marker> open;
    std::deque<std::pair<int32_t, int32_t>> operations;
    Mode mode = Mode::Before;
    for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
        const EventCommand& c = list[static_cast<size_t>(i)];
        const int32_t code = CommandInt(c, 0);
        const Marker marker{signedIndent(c), code == 170};
        // A matching label before the current line wins over one after it, and the first match on
        // each side is taken.
        if (mode == Mode::Before) {
            if (i == currentLine) {
                mode = Mode::After;
            } else if (IsLoopStartCode(code)) {
                open.push_back(marker);
            } else if (IsLoopEndCode(code)) {
                if (!open.empty()) open.pop_back();
            } else if (code == 212 && labelName(c) == name) {
                jump.target = i;
                mode = Mode::Back;
            }
        } else if (mode == Mode::After) {
            if (IsLoopStartCode(code)) {
                open.push_back(marker);
                // Going forward, each loop start passed is entered (push) and each loop end passed
                // is left (pop), in list order.
                operations.push_back(push(marker));
            } else if (IsLoopEndCode(code)) {
                if (!open.empty()) open.pop_back();
                operations.push_back(pop);
            } else if (code == 212 && labelName(c) == name) {
                jump.target = i;
                break;
            }
        } else {
            if (i == currentLine) break;
            if (IsLoopStartCode(code)) {
                open.push_back(marker);
                // Going back, the operations are pushed to the front, so they are applied from the
                // current line outward. A start passed backwards is left (pop), and an end passed
                // backwards re-enters the loop it closes.
                operations.push_front(pop);
            } else if (IsLoopEndCode(code) && !open.empty()) {
                operations.push_front(push(open.back()));
                open.pop_back();
            }
        }
    }
    if (jump.target >= 0) jump.operations.assign(operations.begin(), operations.end());
    return jump;
}
