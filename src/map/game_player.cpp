#include "map/game_player.h"

Game_Player::Game_Player() {
    id = -2;
    isPlayer = 1;
    followers.resize(5);
    for (size_t k = 0; k < followers.size(); ++k) {
        followers[k].id = -3 - static_cast<int32_t>(k);
        followers[k].isFollower = 1;
    }
}

// Walking and triggers arrive with character movement.
void Game_Player::Update(bool, bool) {}

void Game_Player::ResetFollowers() {
    for (Game_Character& follower : followers) {
        follower.x = x;
        follower.y = y;
        follower.drawnX = drawnX;
        follower.drawnY = drawnY;
    }
}
