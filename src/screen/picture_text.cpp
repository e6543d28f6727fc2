#include "screen/picture_text.h"

// Stand-in until the message renderer is merged: text pictures hold their
// text and draw nothing.
namespace {
std::string& sourceOf(const Game_Picture& picture) {
    static std::string texts[1];
    (void)picture;
    return texts[0];
}
}  // namespace

void PrepareTextPicture(Game_Picture& picture, const std::string& text) {
    sourceOf(picture) = text;
}

const std::string& TextPictureSource(const Game_Picture& picture) {
    return sourceOf(picture);
}

void MeasureTextPicture(Game_Picture&, int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
}

void AdvanceTextPicture(Game_Picture&) {}
void PlaceTextPicture(Game_Picture&, float, float) {}
void DrawTextPicture(Game_Picture&, double, double, double) {}

int32_t TextPictureRevealed(const Game_Picture&) {
    return 1;
}
