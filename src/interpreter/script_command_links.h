// What the dispatcher and the run loop reach in the command handlers above
// them: the table of event command codes (commands/command_table.h) and the
// key-input command's wait. The globals table connects
// it in its row; unconnected, every command is an inline step that does
// nothing.
#pragma once

#include <cstdint>

#include "base/link_record.h"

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

struct ScriptCommandLinksRecord {
    // The row of a code, or null: a code without a handler is an inline step
    // that does nothing (0, comments, labels, and codes of newer data).
    const CommandRow* (*findCommandRow)(int32_t code) = [](int32_t) -> const CommandRow* { return nullptr; };
    // Reads the keys for the key-input command that the interpreter waits on.
    void (*updateKeyInputWait)(Game_EventInterpreter& interpreter) = [](Game_EventInterpreter&) {};
};
#define SCRIPT_COMMAND_LINKS_ENTRIES(X) X(findCommandRow) X(updateKeyInputWait)
ENGINE_LINK_RECORD(ScriptCommandLinksRecord, SCRIPT_COMMAND_LINKS_ENTRIES)
extern ScriptCommandLinksRecord ScriptCommandLinks;
