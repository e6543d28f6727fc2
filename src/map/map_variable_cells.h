// The cells of the map that variable call IDs name: the current map's number
// and the cells of its characters (IDs 9,100,000-9,189,999: map events by
// event ID, then the player and the followers). The store reaches them
// through its links (variables/game_variables.h).
#pragma once

#include <cstdint>
#include <string>

int32_t CurrentMapNumber();
int32_t ReadCharacterCell(int32_t id);
void WriteCharacterCell(int32_t id, int32_t value);
bool ReadCharacterImage(int32_t id, std::string& name);
void WriteCharacterImage(int32_t id, std::string name);
