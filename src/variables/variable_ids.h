// The variable call ID: the one signed 32-bit number by which commands, text
// codes and conditions name any value. The store's GetVariable, SetVariable,
// GetVariableString and SetVariableString (game_variables.h) decode it.
#pragma once

#include <cstdint>
#include <set>

// True when the ID names an integer, false when it names a text.
bool IsNumericVariableId(int32_t id);

// The watched IDs of the test-play variable watch.
extern std::set<int32_t> ValWatchList;
