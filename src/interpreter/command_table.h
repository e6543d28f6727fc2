// The engine's table of event command codes: one row per code with a
// handler, saying whether the handler runs inline or yields to the run loop.
#pragma once

#include <cstdint>

struct EventCommand;
class Game_EventInterpreter;

// Inline: the dispatcher ignores the result and goes straight on with the
// next line. Yielding: the result goes back to the run loop at once (true:
// move on after checking the waits; false: run this command again next frame).
enum class CommandKind : uint8_t { Inline, Yielding };

using CommandHandler = bool (*)(Game_EventInterpreter& interpreter, const EventCommand& command);

struct CommandRow {
    int32_t code;
    CommandKind kind;
    CommandHandler handler;
};

// The row of a code, or null: a code without a handler is an inline step
// that does nothing (0, comments, labels, and codes of newer data).
const CommandRow* FindCommandRow(int32_t code);
// Every row, in the order of the codes.
const CommandRow* CommandRows(int32_t* count);
