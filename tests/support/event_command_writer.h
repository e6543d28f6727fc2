// Writes event commands and move routes in their data-file form, and builds
// them from short argument lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/event_command.h"
#include "data/move_route.h"
#include "support/byte_writer.h"

// A command with the given ints (element 0 the code), texts and indent.
EventCommand MakeEventCommand(std::vector<int32_t> ints, std::vector<std::string> texts = {},
                              uint8_t indent = 0);
MoveCommand MakeMoveCommand(uint8_t code, std::vector<int32_t> args = {}, std::string text = "");

// Texts go through the writer's code page; move-command texts are written as
// they are, as the data files keep them.
void WriteEventCommand(ByteWriter& w, const EventCommand& command);
void WriteMoveRoute(ByteWriter& w, const MoveRoute& route);
void WriteMoveCommand(ByteWriter& w, const MoveCommand& command);
