#include "interpreter/picture_world.h"

namespace {

PictureWorld unconnectedPictures() {
    PictureWorld w;
    w.show = [](int32_t, int32_t, const std::string&, const PictureCommandArgs&, PictureShowForm) {};
    w.move = [](int32_t, int32_t, const PictureCommandArgs&, bool) {};
    w.erase = [](int32_t, int32_t, int32_t, int32_t) {};
    w.clearQueue = [](int32_t, int32_t) {};
    return w;
}

}  // namespace

PictureWorld PictureLinks = unconnectedPictures();

void DisconnectPictureWorld() {
    PictureLinks = unconnectedPictures();
}
