// The integer cells of compiled common-event commands. The compiler points a
// command's `resolved` entries at variable cells (or at the command's own
// literals); those cells move when the store or a database is reshaped, so
// each command remembers the cell generation it resolved at and resolves
// again when the generation has moved on. A cell that no longer exists is
// reached by its ID instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/event_command.h"
#include "variables/int_cell_generation.h"

class Game_EventInterpreter;

// Resolves the cells of a compiled command for the common event
// commonIndex. True when every cell exists (the command is then current);
// missing cells are left null.
bool ResolveCompiledCells(EventCommand& command, int32_t commonIndex);

// The variable call ID behind cell slot of a compiled command.
int32_t CompiledCellId(const EventCommand& command, size_t slot);

inline bool CompiledCellsCurrent(const EventCommand& command) {
    return command.resolvedAt.generation == IntCellGeneration;
}

// Makes the command's cells current when it can; false when some cell is
// missing and must be reached by ID.
inline bool RefreshCompiledCells(EventCommand& command, int32_t commonIndex) {
    return CompiledCellsCurrent(command) || ResolveCompiledCells(command, commonIndex);
}

// A cell's value and its write, by pointer when it exists, else by ID
// through the interpreter.
int32_t ReadCompiledCell(Game_EventInterpreter& interpreter, const EventCommand& command, size_t slot);
void WriteCompiledCell(Game_EventInterpreter& interpreter, const EventCommand& command, size_t slot,
                       int32_t value);
