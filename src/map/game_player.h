// The player character and its five followers (party members 1 to 5).
#pragma once

#include <vector>

#include "map/game_character.h"

class Game_Player : public Game_Character {
  public:
    std::vector<Game_Character> followers;

    Game_Player();
};

extern Game_Player CurrentPlayer;
