/*
 * Builds script lines and the page, map event and common event records that hold them. Each helper
 * goes through Line, which puts the command code first in ints and the arguments after it. Page
 * and the common event makers append the end line (code -1), so callers never add it themselves.
 */
#include "support/script_writer.h"

#include <utility>

EventCommand Line(int32_t code, std::vector<int32_t> args, std::vector<std::string> texts, uint8_t indent) {
    EventCommand c;
    c.ints = {code};
    c.ints.insert(c.ints.end(), args.begin(), args.end());
    c.texts = std::move(texts);
    c.indent = indent;
    return c;
}

EventCommand At(uint8_t indent, EventCommand line) {
    line.indent = indent;
    return line;
}

EventCommand SetVar(int32_t target, int32_t operand1, int32_t operand2, int32_t assign, int32_t calc,
                    int32_t flags, uint8_t indent) {
    // The fourth integer has flags in the low bits, assign from bit 8 and calc from bit 12.
    // Example: target += operand1 × operand2 is assign 1, calc 2, giving 1 << 8 | 2 << 12 =
    // 0x2100.
    return Line(121, {target, operand1, operand2, flags | (assign << 8) | (calc << 12)}, {}, indent);
}

EventCommand Branch(std::vector<Condition> conditions, uint8_t indent) {
    // The count of conditions comes first and then three integers for each condition, so two
    // conditions make seven integers.
    std::vector<int32_t> args{static_cast<int32_t>(conditions.size())};
    for (const Condition& c : conditions) {
        args.push_back(c.left);
        args.push_back(c.right);
        args.push_back(c.comparison);
    }
    return Line(111, args, {}, indent);
}

EventCommand Case(int32_t number, uint8_t indent) {
    return Line(401, {number}, {}, indent);
}

EventCommand ElseCase(uint8_t indent) {
    return Line(420, {0}, {}, indent);
}

EventCommand BranchEnd(uint8_t indent) {
    return Line(499, {}, {}, indent);
}

EventCommand Loop(uint8_t indent) {
    return Line(170, {}, {}, indent);
}

EventCommand CountedLoop(int32_t count, uint8_t indent) {
    return Line(179, {count}, {}, indent);
}

EventCommand LoopEnd(uint8_t indent) {
    return Line(498, {}, {}, indent);
}

EventCommand Break(uint8_t indent) {
    return Line(171, {}, {}, indent);
}

EventCommand Continue(uint8_t indent) {
    return Line(176, {}, {}, indent);
}

EventCommand Label(const std::string& name, uint8_t indent) {
    return Line(212, {}, {name}, indent);
}

EventCommand JumpTo(const std::string& name, uint8_t indent) {
    return Line(213, {}, {name}, indent);
}

EventCommand Wait(int32_t ticks, uint8_t indent) {
    return Line(180, {ticks}, {}, indent);
}

EventCommand EndGame(uint8_t indent) {
    return Line(175, {}, {}, indent);
}

EventPage Page(std::vector<EventCommand> lines, uint8_t trigger, std::vector<PageCondition> conditions) {
    EventPage page;
    lines.push_back(Line(-1));
    page.commands = std::move(lines);
    // The count includes the appended end line, so a page written with two lines records 3.
    page.commandCount = static_cast<int32_t>(page.commands.size());
    page.trigger = trigger;
    // Only the first four conditions are written, and any more are dropped. Each flag byte sets
    // bit 0 and puts the comparison in the high nibble, so comparison 2 gives 0x21.
    for (size_t k = 0; k < conditions.size() && k < 4; ++k) {
        page.conditionFlags[k] = static_cast<uint8_t>(1 | (conditions[k].comparison << 4));
        page.conditionLeft[k] = conditions[k].left;
        page.conditionRight[k] = conditions[k].right;
    }
    return page;
}

MapEvent MapEventWithPages(int32_t id, std::vector<EventPage> pages) {
    MapEvent event;
    event.id = id;
    event.name = "Ev" + std::to_string(id);
    // The id also serves as the column: event 3 stands at (3, 1), and two events with the same id
    // share a tile.
    event.x = id;
    event.y = 1;
    event.pageCount = static_cast<int32_t>(pages.size());
    event.pages = std::move(pages);
    return event;
}

namespace {

// Shared by the three common event makers so that each list ends with the end line.
CommonEvent withLines(std::vector<EventCommand> lines) {
    CommonEvent event;
    lines.push_back(Line(-1));
    event.commands = std::move(lines);
    return event;
}

}  // namespace

CommonEvent AutoRunCommonEvent(std::vector<EventCommand> lines, int32_t stopVariable) {
    CommonEvent event = withLines(std::move(lines));
    event.condition = 0x21;  // auto-run while the variable equals the value
    event.conditionVariable = Var(stopVariable);
    event.conditionValue = 0;
    return event;
}

CommonEvent CalledCommonEvent(std::vector<EventCommand> lines, std::string name, int32_t returnSlot) {
    CommonEvent event = withLines(std::move(lines));
    event.condition = 0x20;
    event.name = std::move(name);
    event.returnSlot = returnSlot;
    return event;
}

CommonEvent ParallelCommonEventRecord(std::vector<EventCommand> lines, bool always, int32_t variable,
                                      int32_t comparison, int32_t value) {
    CommonEvent event = withLines(std::move(lines));
    // The comparison goes in the high nibble and the low nibble is 3 for always, 2 otherwise.
    // Example: comparison 2 without always gives 0x22. The variable and value are stored even when
    // always is set.
    event.condition = static_cast<uint8_t>((comparison << 4) | (always ? 3 : 2));
    event.conditionVariable = Var(variable);
    event.conditionValue = value;
    return event;
}
