#include "screen/picture_list.h"

#include "platform/sys.h"
#include "screen/screen_effects.h"
#include "screen/screen_mask.h"

void PictureListRecord::Clear(bool release) {
    pictures.clear();
    PictureDrawOrder.clear();
    if (!release) return;
    for (const auto& [name, handles] : PictureImageCache.images)
        for (KitHandle h : handles)
            Sys_DeleteHandle(h);
    PictureImageCache = PictureImageCacheRecord{};
}

// Picture moves, drawing and restores arrive with the picture commands.
void UpdatePictures() {}
void DrawPictureLayer(int32_t) {}

// The pictures' own images come back with the picture commands; the
// captures and the screen mask are restored here already.
void RestorePictureGraphics(int32_t) {
    CaptureScreenForPicture(99);
    RebuildScreenMask();
}
void ReloadPicturesOfFile(const std::string&) {}

int32_t GetPictureInfo(const Game_Picture&, int32_t) {
    return 0;
}

std::string GetPictureText(int32_t number) {
    for (const Game_Picture& picture : Game_PictureList.pictures)
        if (picture.number == number) return picture.fileName;
    return "<<NotFound>>";
}
