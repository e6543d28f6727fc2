// System variables 0-148 and system strings 1-76: numbered values through
// which scripts read and set engine state (variable call IDs 9,000,000 + n and
// 9,900,000 + n). The store reaches them through its links
// (variables/game_variables.h); a store linked to a save snapshot's
// SystemState reads and writes that record's fields. The variables that are
// plain fields of SystemState are rows of one table (number, field, clamp of
// writes); a switch handles only the values that are computed and the writes
// with effects beyond the field.
#pragma once

#include <cstdint>
#include <string>

class Game_Variables;

// Clock of system variables 77-82: 1 UTC, any other value local time.
extern int32_t SystemClockMode;
// Seconds added to that clock.
extern int32_t SystemClockOffsetSeconds;

int32_t ReadSystemVariable(Game_Variables& store, int32_t index);
void WriteSystemVariable(Game_Variables& store, int32_t index, int32_t value);
std::string ReadSystemString(Game_Variables& store, int32_t index);
void WriteSystemString(Game_Variables& store, int32_t index, std::string text);

// Name of a game-pad kind for system string 71: "UNKNOWN", "XBOX_360", ...
// and "?????" for a kind without a name.
const char* PadKindName(int32_t kind);
