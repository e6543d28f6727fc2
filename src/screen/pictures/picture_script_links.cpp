/*
 * Turns the interpreter's picture command arguments into the show and move calls, and registers
 * them in ScriptPictureLinks together with erase, queue clearing, the range effects, information
 * and text. Show dispatches on the form and may create pictures. Move, erase and clear queue act
 * only on pictures that already exist in the number range. They find them by walking the
 * number-ordered picture list from FindPictureIndex(first) until a number passes last.
 * ConnectScriptPictureLinks fills the links once, before any script calls through them.
 */
#include "screen/pictures/picture_script_links.h"

#include "base/error_location.h"
#include "interpreter/script_picture_links.h"
#include "screen/pictures/picture_effects.h"
#include "screen/pictures/picture_info.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_move.h"
#include "screen/pictures/picture_show.h"
#include "screen/pictures/picture_sources.h"
#include "variables/game_variables.h"

namespace {

// Copies the show fields, including the split and anchor that a move has no use for.
PictureShowArgs showArgs(const PictureCommandArgs& c) {
    PictureShowArgs a;
    a.splitX = c.splitX;
    a.splitY = c.splitY;
    a.x = c.x;
    a.y = c.y;
    a.corners = c.corners;
    a.pattern = c.pattern;
    a.opacity = c.opacity;
    a.blendWord = c.blend;
    a.frames = c.frames;
    a.zoomX = c.zoomX;
    a.zoomY = c.zoomY;
    a.angle = c.angle;
    a.anchor = c.anchor;
    a.toneWord = c.toneWord;
    a.delay = c.delay;
    a.relative = c.relative;
    return a;
}

// A move takes no split, anchor or name.
PictureMoveArgs moveArgs(const PictureCommandArgs& c) {
    PictureMoveArgs a;
    a.x = c.x;
    a.y = c.y;
    a.corners = c.corners;
    a.pattern = c.pattern;
    a.opacity = c.opacity;
    a.blend = c.blend;
    a.frames = c.frames;
    a.zoomX = c.zoomX;
    a.zoomY = c.zoomY;
    a.angle = c.angle;
    a.toneWord = c.toneWord;
    a.delay = c.delay;
    a.relative = c.relative;
    return a;
}

void show(int32_t first, int32_t last, const std::string& name, const PictureCommandArgs& c,
          PictureShowForm form) {
    const PictureShowArgs a = showArgs(c);
    switch (form) {
        case PictureShowForm::Image:
        case PictureShowForm::Primitive:
            // The image and primitive forms share one range call and differ only in the primitive
            // flag.
            ShowPictureRange(first, last, name, a, form == PictureShowForm::Primitive);
            break;
        case PictureShowForm::FourCorner:
            ShowPictureRangeFourCorner(first, last, name, a);
            break;
        case PictureShowForm::Text:
            ShowTextPictureRange(first, last, name, a);
            break;
    }
}

// The existing pictures of first..last, in number order.
template <class Action>
void eachPicture(int32_t first, int32_t last, Action action) {
    // Numbers with no picture are skipped, and none are created. The walk stops at the first
    // number greater than last, so it relies on the list being in ascending number order.
    std::vector<Game_Picture>& pictures = Game_PictureList.pictures;
    for (size_t i = static_cast<size_t>(FindPictureIndex(first)); i < pictures.size(); ++i) {
        if (pictures[i].number > last) break;
        action(pictures[i]);
    }
}

void move(int32_t first, int32_t last, const PictureCommandArgs& c, bool fourCorner) {
    const PictureMoveArgs a = moveArgs(c);
    eachPicture(first, last, [&](Game_Picture& p) {
        if (fourCorner) {
            MovePictureFull(p, a);
        } else {
            MovePicture(p, a);
        }
        // Records where the move came from: the map, the map event, the common event and the line.
        // The save writes all of these except the map id.
        p.moveOrigin = {CurrentMapId(), RunningCommandLocation.mapEventId,
                        RunningCommandLocation.commonEventId, RunningCommandLocation.line};
    });
}

}  // namespace

void ConnectScriptPictureLinks() {
    // Every link is set at once with designated initializers, so any member not named here is
    // value-initialized.
    ScriptPictureLinks = {.show = show,
                          .move = move,
                          .erase =
                              [](int32_t first, int32_t last, int32_t frames, int32_t delay) {
                                  eachPicture(first, last, [&](Game_Picture& p) {
                                      // The erase keeps the tone by passing kPictureToneKeep.
                                      ErasePicture(p, frames, delay, kPictureToneKeep);
                                  });
                              },
                          .clearQueue =
                              [](int32_t first, int32_t last) {
                                  // Drops the delayed commands still queued for each picture in
                                  // the range.
                                  eachPicture(first, last, [](Game_Picture& p) { p.queue.clear(); });
                              },
                          .applyPictureEffectRange = ApplyPictureEffectRange,
                          .pictureInformation = PictureInformation,
                          .pictureText = GetPictureText};
}
