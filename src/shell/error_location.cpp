/*
 * Builds the location texts for error reports: ErrorLocationText is always empty, and
 * InterpreterCallStackText walks an interpreter chain by parent or first-child links, one item per
 * level.
 */
#include "shell/error_location.h"

#include "interpreter/game_event_interpreter.h"
#include "shell/text_encoding.h"

// Until the interpreter exists there is no running command to name.
std::string ErrorLocationText() {
    return {};
}

std::string InterpreterCallStackText(const Game_EventInterpreter* interpreter, bool upward) {
    if (!interpreter) return {};
    const Game_EventInterpreter* level = interpreter;
    // Going downward starts at the outermost caller, reached by following parent links to the top.
    if (!upward)
        while (level->parent)
            level = level->parent;
    std::string text;
    while (true) {
        const bool hasEvent = level->eventId != -1;
        const bool hasCommon = level->commonId != -1;
        text += hasEvent ? "Ev" : "";
        text += hasEvent ? IntToText(level->eventId) : "";
        text += hasEvent ? " " : "";
        text += hasCommon ? "Common" : "";
        text += hasCommon ? IntToText(level->commonId) : "";
        text += " line";
        text += IntToText(level->children.empty() ? level->line : level->line - 1);
        const Game_EventInterpreter* next =
            upward ? level->parent : (level->children.empty() ? nullptr : &level->children.front());
        if (!next) break;
        text += upward ? " <- \r\n" : " -> \r\n";
        level = next;
    }
    return text;
}
