#include "map/game_player.h"

Game_Player CurrentPlayer;

Game_Player::Game_Player() {
    id = -2;
    isPlayer = 1;
    followers.resize(5);
    for (size_t k = 0; k < followers.size(); ++k) {
        followers[k].id = -3 - static_cast<int32_t>(k);
        followers[k].isFollower = 1;
    }
}
