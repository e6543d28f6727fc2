#include "map/character_sprite.h"

CharacterSprite::CharacterSprite(Game_Character* drawn) : character(drawn) {
    Draw();
}

// Chip images and their drawing arrive with the map drawing.
void CharacterSprite::Draw() {}
void CharacterSprite::UpdateImage() {}
