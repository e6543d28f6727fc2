/*
 * Builds location texts for error reports from the running interpreter, or from
 * RunningCommandLocation when none runs. It also follows the chain of called events through the
 * interpreters' parent and children links.
 */
#include "interpreter/interpreter_location.h"

#include "base/error_location.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "interpreter/game_event_interpreter.h"
#include "texts/localized_text.h"

std::string RunningInterpreterLocationText(bool english) {
    // Each phrase is looked up by its Japanese key, then given in English or in the localized
    // language.
    const auto words = [english](const char* key) { return english ? EnglishText(key) : LocalizedText(key); };
    std::string text = words("処理地点:【");
    const Game_EventInterpreter* running = RunningInterpreter;
    int32_t eventId = running ? running->eventId : RunningCommandLocation.mapEventId;
    int32_t commonId = running ? running->commonId : RunningCommandLocation.commonEventId;
    int32_t line = running ? running->line : RunningCommandLocation.line;
    // An ID of -1 leaves its part out.
    if (eventId != -1) text += FormatText(words("マップEv %d "), eventId);
    if (commonId != -1) text += FormatText(words("コモンEv %d "), commonId);
    text += FormatText(words("行 %d 】"), line);
    if (running && running->parent) {
        text += "       <=[ ";
        // The callers' chain is flattened to one line by dropping its CR LF separators.
        text += ReplaceAll(InterpreterCallStackText(running->parent, true), "\r\n", "");
        text += " ]";
    }
    return text;
}

std::string InterpreterCallStackText(const Game_EventInterpreter* interpreter, bool upward) {
    if (!interpreter) return {};
    const Game_EventInterpreter* level = interpreter;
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
        // A level with a called child reports line - 1, as Run does for the caller's location when
        // the child ends.
        text += IntToText(level->children.empty() ? level->line : level->line - 1);
        const Game_EventInterpreter* next =
            upward ? level->parent : (level->children.empty() ? nullptr : &level->children.front());
        if (!next) break;
        text += upward ? " <- \r\n" : " -> \r\n";
        level = next;
    }
    return text;
}
