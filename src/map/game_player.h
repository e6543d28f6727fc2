// The player character and its five followers (party members 1 to 5).
#pragma once

#include <vector>

#include "map/game_character.h"

class Game_Player : public Game_Character {
  public:
    std::vector<Game_Character> followers;

    Game_Player();

    // With input: direction input and the action-key and touch triggers;
    // with movement: the current step and the followers.
    void Update(bool input, bool movement);
    // Puts every follower on the player and forgets the step history.
    void ResetFollowers();
};

extern Game_Player CurrentPlayer;
