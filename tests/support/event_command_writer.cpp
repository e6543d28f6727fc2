/*
 * Builds event and move commands and writes them through a ByteWriter. WriteEventCommand writes
 * its first route, if any, with WriteMoveRoute, which writes each of the route's commands with
 * WriteMoveCommand.
 */
#include "support/event_command_writer.h"

#include <algorithm>

EventCommand MakeEventCommand(std::vector<int32_t> ints, std::vector<std::string> texts, uint8_t indent) {
    EventCommand c;
    c.ints = std::move(ints);
    c.texts = std::move(texts);
    c.indent = indent;
    return c;
}

MoveCommand MakeMoveCommand(uint8_t code, std::vector<int32_t> args, std::string text) {
    MoveCommand c;
    c.code = code;
    c.args = std::move(args);
    c.text = std::move(text);
    return c;
}

void WriteEventCommand(ByteWriter& w, const EventCommand& command) {
    w.Byte(static_cast<int>(command.ints.size()));
    for (int32_t v : command.ints)
        w.Int32(v);
    w.Byte(command.indent);
    w.Byte(static_cast<int>(command.texts.size()));
    for (const std::string& t : command.texts)
        w.Text(t);
    // A flag byte says whether a route follows; only routes[0] is ever written.
    w.Byte(command.routes.empty() ? 0 : 1);
    if (!command.routes.empty()) WriteMoveRoute(w, command.routes[0]);
}

void WriteMoveRoute(ByteWriter& w, const MoveRoute& route) {
    // The route's six bytes go out in the order 1, 2, 3, 0, 4, 5, not in their stored order.
    for (int k : {1, 2, 3, 0, 4, 5})
        w.Byte(route.bytes[k]);
    w.Int32(static_cast<int32_t>(route.commands.size()));
    for (const MoveCommand& c : route.commands)
        WriteMoveCommand(w, c);
}

void WriteMoveCommand(ByteWriter& w, const MoveCommand& command) {
    w.Byte(command.code);
    w.Byte(static_cast<int>(command.args.size()));
    for (int32_t v : command.args)
        w.Int32(v);
    size_t length = std::min<size_t>(command.text.size(), 254);
    // The length byte counts the closing zero: "abc" is written as 4, the three bytes, then 0.
    // Texts longer than 254 bytes are cut to 254 so the count fits a byte.
    w.Byte(static_cast<int>(length + 1));
    w.Bytes(command.text.substr(0, length));
    w.Byte(0);
}
