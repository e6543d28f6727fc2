/*
 * Resets PictureLinks to a default-constructed PictureWorld.
 */
#include "interpreter/picture_world.h"

void DisconnectPictureWorld() {
    PictureLinks = PictureWorld{};
}
