// The save blocks of the map (with its events) and of the player with the
// followers, written and read through SaveBuffer.
#pragma once

class Game_Map;
class Game_Player;

void WriteMapSave(const Game_Map& map);
// setUp: loading into the running game, where the stored map is entered
// first. False at the first read past the end.
bool ReadMapSave(Game_Map& map, bool setUp);
void WritePlayerSave(const Game_Player& player);
bool ReadPlayerSave(Game_Player& player);
