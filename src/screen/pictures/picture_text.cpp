/*
 * Binds a picture's embedded MessageText to the message renderer: preparing sets the source and
 * resets the layout, and the other calls pass straight through to measure, reveal, place and draw
 * it, so a text picture follows the message reveal rules.
 */
#include "screen/pictures/picture_text.h"

#include "base/engine_state.h"
#include "base/error_location.h"
#include "screen/message_renderer.h"
#include "state/system_state.h"

void PrepareTextPicture(Game_Picture& picture, const std::string& text) {
    MessageText& t = picture.text;
    t.SourceText = text;
    // Emptying the laid-out text is what makes the next drawing lay it out anew.
    t.LaidOutText.clear();
    t.StartRevealed = 0;
    t.NearestFilter = picture.nearestFilter;
    t.SourceMapEvent = RunningCommandLocation.mapEventId;
    t.SourceCommonEvent = RunningCommandLocation.commonEventId;
    t.SourceLine = RunningCommandLocation.line;
    t.RevealSpeed = SystemState.DefaultRevealSpeed;
}

const std::string& TextPictureSource(const Game_Picture& picture) {
    return picture.text.SourceText;
}

void MeasureTextPicture(Game_Picture& picture, int32_t* width, int32_t* height) {
    MeasureMessageText(picture.text, width, height);
}

void AdvanceTextPicture(Game_Picture& picture) {
    AdvanceMessageReveal(picture.text);
}

void PlaceTextPicture(Game_Picture& picture, float x, float y) {
    picture.text.OriginX = x;
    picture.text.OriginY = y;
}

void DrawTextPicture(Game_Picture& picture, double angle, double scaleX, double scaleY) {
    DrawMessageText(picture.text, true, angle, scaleX, scaleY);
}

int32_t TextPictureRevealed(const Game_Picture& picture) {
    const MessageText& t = picture.text;
    // RevealPos is truncated first; e.g. RevealPos 9.5, HiddenBytes 2 and one frame's reveal of 1
    // give 9 + 2 - 1 + 1 = 11, revealed for an 11-byte WorkText.
    const double reached = static_cast<double>(static_cast<int64_t>(t.RevealPos)) + t.HiddenBytes -
                           TicksPerFrame * t.RevealSpeed / 30.0 + 1.0;
    return reached >= static_cast<double>(t.WorkText.size()) ? 1 : 0;
}
