/*
 * Binds the integer operands of compiled commands to direct pointers, so reads and writes skip ID
 * decoding. ResolveCompiledCells fills the command's resolved vector in a fixed slot layout for
 * each family. CompiledCellId maps the same slot back to the ID stored in the command's integers.
 * ReadCompiledCell and WriteCompiledCell use that ID whenever a slot's pointer is null or absent.
 */
#include "interpreter/compiled_cells.h"

#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "variables/database.h"
#include "variables/database_startup.h"
#include "variables/game_variables.h"

namespace {

constexpr int32_t kLiteralLimit = 1000000;
constexpr int32_t kVariableDbBase = 1100000000;

enum class Family { None, Branch, VariableOperation, DatabaseCell };

// Only these command codes get compiled cells; any other code is Family::None.
Family familyOf(int32_t code) {
    if (code == 111 || (code >= 111000 && code <= 111006)) return Family::Branch;
    if (code == 121 || (code >= 210000 && code < 211000)) return Family::VariableOperation;
    if (code == 250 || code == 250100 || code == 250101) return Family::DatabaseCell;
    return Family::None;
}

// A literal operand points at its own place among the command's integers.
int32_t* operandCell(EventCommand& c, size_t index, bool literal, int32_t commonIndex) {
    if (index >= c.ints.size()) return nullptr;
    // A value below kLiteralLimit is itself the operand, so the pointer targets the command's own
    // integer: an int of 42 reads as 42. Larger values are variable IDs resolved for the common
    // event, and an index past the ints gives null.
    if (literal || c.ints[index] < kLiteralLimit) return &c.ints[index];
    return Variables.ResolveIntSlot(c.ints[index], commonIndex);
}

int32_t* fieldDefaultCell(const EventCommand& c) {
    // Bits 8 to 11 of int 4 pick the database, and ints 1 and 3 index the type and its field
    // default; any out-of-range part gives null.
    Database* db = DatabaseBySelector((CommandInt(c, 4) >> 8) & 0x0F);
    const int32_t type = CommandInt(c, 1);
    const int32_t field = CommandInt(c, 3);
    if (!db || type < 0 || field < 0 || static_cast<size_t>(type) >= db->definitions.size()) return nullptr;
    std::vector<int32_t>& defaults = db->definitions[static_cast<size_t>(type)].fieldDefaults;
    return static_cast<size_t>(field) < defaults.size() ? &defaults[static_cast<size_t>(field)] : nullptr;
}

}  // namespace

bool ResolveCompiledCells(EventCommand& c, int32_t commonIndex) {
    std::vector<int32_t*>& r = c.resolved;
    r.clear();
    bool complete = true;
    // Every slot is pushed even when null, so slot numbers stay fixed; a null one marks the set
    // incomplete.
    auto add = [&](int32_t* cell) {
        r.push_back(cell);
        complete = complete && cell;
    };
    switch (familyOf(CommandInt(c, 0))) {
        case Family::Branch: {
            // The condition count comes from block[1], capped at four, and each condition takes
            // three ints from 2 + 3j: left ID, right operand, flags. For j = 1 that is ints 5, 6
            // and 7, filling slots 2 and 3.
            const int32_t count = c.block.size() > 1 ? c.block[1] : 0;
            for (int32_t j = 0; j < count && j < 4; ++j) {
                const size_t at = 2 + 3 * static_cast<size_t>(j);
                const int32_t left = CommandInt(c, at);
                // A left ID at or above kVariableDbBase, or one past the ints, stays null and is
                // reached by ID at run time.
                add(left >= kVariableDbBase || at >= c.ints.size()
                        ? nullptr
                        : Variables.ResolveIntSlot(left, commonIndex));
                // Flag bit 0x10 makes the right operand a literal whatever its size.
                add(operandCell(c, at + 1, (CommandInt(c, at + 2) & 0x10) != 0, commonIndex));
            }
            break;
        }
        case Family::VariableOperation:
            // Slots 0 to 2 are ints 1 to 3.
            add(c.ints.size() > 1 ? Variables.ResolveIntSlot(c.ints[1], commonIndex) : nullptr);
            add(operandCell(c, 2, false, commonIndex));
            add(operandCell(c, 3, false, commonIndex));
            break;
        case Family::DatabaseCell:
            // The database itself is chosen by the command's selector bits.
            r.push_back(nullptr);
            // Slot 0 is pushed without add, so it never makes the set incomplete; slots 1 and 2
            // are ints 2 and 5, and slot 3 is the field's default.
            add(operandCell(c, 2, false, commonIndex));
            add(operandCell(c, 5, false, commonIndex));
            add(fieldDefaultCell(c));
            break;
        case Family::None:
            // Uncompiled codes return false with resolved left empty and the generation untouched.
            return false;
    }
    // An incomplete set records 0 rather than IntCellGeneration, so unless the generation itself
    // is 0 the command is not taken as current and is resolved again.
    c.resolvedAt.generation = complete ? IntCellGeneration : 0;
    return complete;
}

int32_t CompiledCellId(const EventCommand& c, size_t slot) {
    switch (familyOf(CommandInt(c, 0))) {
        case Family::Branch:
            // Mirrors the Branch layout: slot / 2 picks the condition and slot % 2 its left or
            // right int, so slot 3 gives int 2 + 3 + 1 = 6.
            return CommandInt(c, 2 + 3 * (slot / 2) + slot % 2);
        case Family::VariableOperation:
            return CommandInt(c, 1 + slot);
        case Family::DatabaseCell:
            // Slots 0 and 3 have no ID and give 0.
            return slot == 1 ? CommandInt(c, 2) : slot == 2 ? CommandInt(c, 5) : 0;
        case Family::None:
            break;
    }
    return 0;
}

int32_t ReadCompiledCell(Game_EventInterpreter& in, const EventCommand& c, size_t slot) {
    int32_t* cell = slot < c.resolved.size() ? c.resolved[slot] : nullptr;
    // A null or absent pointer falls back to the interpreter's read by ID, which also covers
    // commands never resolved.
    return cell ? *cell : in.ReadVariable(CompiledCellId(c, slot));
}

void WriteCompiledCell(Game_EventInterpreter& in, const EventCommand& c, size_t slot, int32_t value) {
    int32_t* cell = slot < c.resolved.size() ? c.resolved[slot] : nullptr;
    if (cell)
        *cell = value;
    else
        in.WriteVariable(CompiledCellId(c, slot), value);
}
