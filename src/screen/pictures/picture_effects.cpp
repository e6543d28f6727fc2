/*
 * Applies the effect command to pictures and advances their timed effects once per frame.
 * ApplyPictureEffectRange sorts a command by code: copy and move go to CopyPictureNumbers, the
 * mask codes set a flag, and every other code reaches ApplyPictureEffect for each picture in the
 * range, in number order. ApplyPictureEffect stores a start, a target and a frame count, taking
 * the start from the value shown now so that a new command carries on from where the last one
 * stands. StepPictureEffects then counts each effect down and sets the active flags that the
 * geometry reads. Filter codes work through the baked copy in picture_filters, and a copied
 * picture replays its filters onto a bake of its own.
 */
#include "screen/pictures/picture_effects.h"

#include <algorithm>
#include <cstdlib>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/size_limits.h"
#include "platform/images/img.h"
#include "platform/images/mov.h"
#include "screen/pictures/picture_filters.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_show.h"
#include "screen/pictures/picture_sources.h"
#include "variables/game_variables.h"

namespace {

// Starts from the position shown now, so a move issued partway through carries on without a jump.
// For example, xStart 0, xTarget 100, total 10 and left 5 give a new xStart of 50.
void startPair(PicturePairMove& move, int32_t a, int32_t b, int32_t frames) {
    move.xStart = CurrentX(move);
    move.yStart = CurrentY(move);
    move.xTarget = a;
    move.yTarget = b;
    // Frames 0 leaves left at 0, so countDown never runs and the current value equals the target
    // at once.
    move.total = move.left = frames;
}

// Single-value form of startPair. It also starts from the value currently shown.
void startSingle(PictureSingleMove& move, int32_t a, int32_t frames) {
    move.start = CurrentValue(move);
    move.target = a;
    move.total = move.left = frames;
}

// Gives one channel's level as it stands now in the tone change, kept within 0..200.
int32_t currentToneChannel(const PictureToneEffect& tone, int32_t channel) {
    const int32_t v = InterpolateInt(PackedChannel(tone.target, channel), PackedChannel(tone.start, channel),
                                     int64_t{tone.left}, tone.total);
    return std::clamp(v, 0, 200);
}

// Clears every timed effect. Filters, movie state and draw priority stay as they are.
void resetEffects(Game_Picture& p) {
    p.flash = {};
    p.pulse = {};
    p.toneEffect = {};
    p.slide = {};
    p.shake = {};
    p.pointZoom = {};
    p.colourCycle = {};
    p.breathing = {};
    p.patternAnimation = {};
    p.localShift = {};
    // The extra zoom rests at 100 rather than 0, because the geometry multiplies zooms by it
    // divided by 100 and treats a target of 100 as idle.
    p.extraZoom = {100, 100, 100, 100, 0, 0};
    p.extraAngle = {};
    p.extraOpacity = {};
    // Cleared here so the geometry skips these effects until StepPictureEffects works the flags
    // out again.
    p.extraZoomActive = 0;
    p.extraAngleOpacityActive = 0;
    p.localShiftActive = 0;
}

void clearFilters(Game_Picture& p) {
    // Without a baked copy there is nothing to drop. Releasing the copy also clears the stored
    // filter list.
    if (p.bakedImage == -1) return;
    ReleaseBakedPicture(p);
    // The restored pieces are used if there are any. Otherwise the source is cut into pieces
    // again.
    if (!p.pieces.empty()) return;
    CutPictureImage(p.sourceImage, p.splitX, p.splitY, p.pieceWidthTarget, p.pieceHeightTarget, &p.pieces);
}

// One step of a countdown that moves its start onto its target at 0.
template <class Move>
bool countDown(Move& move) {
    // Returns true only on the step that reaches 0, so callers snap start to target exactly once.
    // An idle move (left at 0 or below) stays as it is and returns false.
    if (move.left <= 0) return false;
    --move.left;
    return move.left == 0;
}

// The copy written to one number: its own baked copy, made from the source
// image that the original kept with its bake.
void placeCopy(Game_Picture& copy, int32_t number) {
    copy.number = number;
    // A copied baked picture would hold the original's handles. It goes back to the saved source
    // and pieces, and the bake is made again from its own filter list, which is kept here. That
    // way each picture owns the handles that ReleaseBakedPicture deletes.
    if (copy.bakedImage != -1) {
        copy.sourceImage = copy.savedSourceImage;
        copy.pieces = copy.savedPieces;
        copy.bakedImage = -1;
        copy.savedSourceImage = -1;
        copy.savedPieces.clear();
        // bakedImage is now -1, so the first replayed filter bakes a new copy.
        ReplayPictureFilters(copy);
    }
    // Records the map and the running command that placed this copy.
    copy.showOrigin = {CurrentMapId(), RunningCommandLocation.mapEventId,
                       RunningCommandLocation.commonEventId, RunningCommandLocation.line};
}

}  // namespace

// For example, start 0, target 100, total 10 and left 4 give 100 - 100 × 4 / 10 = 60.
int32_t CurrentValue(const PictureSingleMove& m) {
    return InterpolateInt(m.target, m.start, int64_t{m.left}, m.total);
}

int32_t CurrentX(const PicturePairMove& m) {
    return InterpolateInt(m.xTarget, m.xStart, int64_t{m.left}, m.total);
}

int32_t CurrentY(const PicturePairMove& m) {
    return InterpolateInt(m.yTarget, m.yStart, int64_t{m.left}, m.total);
}

// The zoom percent shown now. It reaches zoomTarget when left reaches 0.
int32_t CurrentPointZoom(const PicturePointZoom& z) {
    return InterpolateInt(z.zoomTarget, z.zoomStart, int64_t{z.left}, z.total);
}

void ApplyPictureEffectRange(int32_t first, int32_t last, int32_t code, int32_t a, int32_t b, int32_t c,
                             int32_t frames) {
    // Copy and move work out their own range from first and last.
    if (code == 15 || code == 16) {
        CopyPictureNumbers(first, last, a, code == 16);
        return;
    }
    std::vector<Game_Picture>& pictures = Game_PictureList.pictures;
    // The mask switch scans every picture and tests each number against the range.
    if (code == 1001 || code == 1002) {
        for (Game_Picture& p : pictures)
            if (p.number >= first && p.number <= last) p.maskFlag = code == 1001 ? 1 : 0;
        return;
    }
    // Relies on the list being in number order. It starts where FindPictureIndex places first and
    // stops at the first number past last.
    for (size_t i = static_cast<size_t>(FindPictureIndex(first)); i < pictures.size(); ++i) {
        if (pictures[i].number > last) break;
        ApplyPictureEffect(pictures[i], code, a, b, c, frames);
    }
}

void ApplyPictureEffect(Game_Picture& p, int32_t code, int32_t a, int32_t b, int32_t c, int32_t frames) {
    // Frame counts of 2 or more are turned into steps: 60 with TicksPerFrame 2 gives 30. 0 and 1
    // stay as they are, so an instant effect stays instant.
    if (frames >= 2) frames /= std::max(TicksPerFrame, 1);
    // Only test play records where the last effect on this picture came from.
    if (TestPlay)
        p.effectOrigin = {CurrentMapId(), RunningCommandLocation.mapEventId,
                          RunningCommandLocation.commonEventId, RunningCommandLocation.line};
    switch (code) {
        case 0:
            p.flash = {PackEffectColour(a, b, c), frames, frames};
            break;
        case 1: {
            // The current tone is packed as three base-256 channels. Levels 100, 50 and 200 give
            // (100 × 256 + 50) × 256 + 200 = 6566600, so a new tone fades from what is shown.
            int32_t start = 0;
            for (int32_t ch = 0; ch < 3; ++ch)
                start = start * 256 + currentToneChannel(p.toneEffect, ch);
            p.toneEffect = {PackEffectColour(a, b, c), start, frames, frames};
            break;
        }
        case 2:
            startPair(p.slide, a, b, frames);
            break;
        case 3:
            p.shake.amplitudeX = a;
            p.shake.amplitudeY = b;
            p.shake.swings = c;
            // The half period is at least 1. The counter starts at two half periods and is capped
            // at INT32_MAX.
            p.shake.halfPeriod = std::max(frames, 1);
            p.shake.counter =
                static_cast<int32_t>(std::min<int64_t>(2 * int64_t{p.shake.halfPeriod}, INT32_MAX));
            break;
        case 4: {
            PicturePointZoom& z = p.pointZoom;
            const int32_t zoom = CurrentPointZoom(z);
            // When the picture is not zoomed now, the centre jumps straight to the new point.
            // Otherwise it continues from the centre as currently interpolated.
            if (zoom == 100) {
                z.xStart = a;
                z.yStart = b;
            } else {
                z.xStart = InterpolateInt(z.xTarget, z.xStart, int64_t{z.left}, z.total);
                z.yStart = InterpolateInt(z.yTarget, z.yStart, int64_t{z.left}, z.total);
            }
            z.zoomStart = zoom;
            z.xTarget = a;
            z.yTarget = b;
            z.zoomTarget = c;
            z.total = z.left = frames;
            break;
        }
        case 5:
        case 6:
            // code - 5 gives mode 0 or 1. StepPictureEffects counts mode 0 over twice the period
            // and mode 1 over one period, starting from 0.
            p.colourCycle = {PackEffectColour(a, b, c), frames, 0, code - 5};
            break;
        case 7:
            p.breathing.amplitudeX = a;
            p.breathing.amplitudeY = b;
            p.breathing.pause = c;
            p.breathing.period = frames;
            // The counter starts at two periods, computed in 64 bits and clamped into int32.
            p.breathing.counter =
                static_cast<int32_t>(std::clamp<int64_t>(2 * int64_t{frames}, INT32_MIN, INT32_MAX));
            break;
        case 8:
        case 9:
        case 10:
            // code - 8 picks the stepping mode 0, 1 or 2, which StepPictureEffects uses.
            p.patternAnimation = {a, b, frames, frames, code - 8, a};
            break;
        case 11:
            startPair(p.localShift, a, b, frames);
            break;
        case 12:
            startPair(p.extraZoom, a, b, frames);
            break;
        case 13:
            startSingle(p.extraAngle, a, frames);
            break;
        case 14:
            startSingle(p.extraOpacity, a, frames);
            break;
        case 17:
            p.pulse = {PackEffectColour(a, b, c), frames, frames};
            break;
        case 18:
            if (a > 0) {
                // The speed is a percentage: 150 plays at 1.5 times. Any a of 0 or below pauses.
                Mov_SetSpeed(p.sourceImage, a * 0.01);
                Mov_Play(p.sourceImage);
                p.movieSpeed = a;
                p.moviePlaying = 1;
            } else {
                Mov_Pause(p.sourceImage);
                p.movieSpeed = 0;
                p.moviePlaying = 0;
            }
            break;
        case 19:
            Mov_Seek(p.sourceImage, a);
            p.moviePosition = a;
            break;
        case 20:
            Mov_SetVolume(p.sourceImage, PictureMovieVolume(a));
            p.movieVolume = a;
            break;
        case 21:
        case 22:
        case 23:
        case 24:
        case 26:
            // Text, shapes and movies take no filters, and the list stops at kMaxPictureFilters.
            if (p.textFlag || p.shapeKind >= 0 || p.movieFlag) break;
            if (p.filters.size() >= kMaxPictureFilters) break;
            // The kind is code - 21: codes 21 to 24 become 0 to 3 and code 26 becomes 5. The entry
            // is kept so ReplayPictureFilters can apply it again after a new bake.
            p.filters.push_back({code - 21, a, b, c, frames});
            ApplyPictureFilter(p, p.filters.back());
            break;
        case 25:
            // Clears the timed effects only. Filters are kept; code 27 drops them.
            resetEffects(p);
            break;
        case 27:
            clearFilters(p);
            break;
        case 28:
            p.drawPriority = a;
            // A nonzero priority switches sorting on for all pictures. The order is marked changed
            // even for 0.
            if (a != 0) PictureSortEnabled = 1;
            PictureOrderChanged = 1;
            break;
        default:
            break;
    }
}

void CopyPictureNumbers(int32_t first, int32_t last, int32_t source, bool move) {
    std::vector<Game_Picture>& pictures = Game_PictureList.pictures;
    if (pictures.empty()) return;
    // The index is clamped to the last element so it can be read. The number check below then
    // catches a missing source.
    const size_t at = std::min<size_t>(static_cast<size_t>(FindPictureIndex(source)), pictures.size() - 1);
    RebuildPictureIndex();
    PictureOrderChanged = 1;
    // Stops when the source picture does not exist, or when the range is the single number of the
    // source itself.
    if (pictures[at].number != source || (source == first && first == last)) return;
    // The copy is taken before the source can be erased. On a move it still holds the source's
    // filter list, which placeCopy replays.
    Game_Picture copy = pictures[at];
    if (move) {
        ReleaseBakedPicture(pictures[at]);
        pictures.erase(pictures.begin() + static_cast<ptrdiff_t>(at));
    }
    // The count is formed in 64 bits so that extreme ranges cannot overflow, and it is capped at
    // kMaxPictureRange.
    int64_t n = std::min<int64_t>(std::abs(int64_t{last} - first) + 1, kMaxPictureRange);
    int64_t k = 0;
    // Starts one place before first's index. Lower numbers are stepped over below, and pos may
    // reach the end of the list so copies can be appended.
    size_t pos = static_cast<size_t>(std::max(FindPictureIndex(first) - 1, 0));
    while (n > 0 && pos <= pictures.size()) {
        const int32_t number = static_cast<int32_t>(first + k);
        if (pos < pictures.size() && pictures[pos].number < first) {
            ++pos;
            continue;
        }
        // A filtered picture's copy bakes its own image and pieces: copies
        // stop at the handle limit, as shows do.
        if (copy.bakedImage != -1 &&
            Img_CountHandles() + static_cast<int64_t>(copy.pieces.size()) + 1 >= kMaxImageHandles) {
            ReportImageHandleLimit();
            break;
        }
        // A picture already at this number has its bake released and is overwritten. Otherwise the
        // copy is inserted here, which keeps the list in number order.
        if (pos < pictures.size() && pictures[pos].number == number) {
            ReleaseBakedPicture(pictures[pos]);
            pictures[pos] = copy;
        } else {
            pictures.insert(pictures.begin() + static_cast<ptrdiff_t>(pos), copy);
        }
        placeCopy(pictures[pos], number);
        ++pos;
        ++k;
        --n;
    }
    // Positions have shifted through insertion and erasure, so the index is built again.
    RebuildPictureIndex();
}

void StepPictureEffects(Game_Picture& p) {
    // These effects only count down. Their shown values are worked out from left wherever they are
    // read.
    countDown(p.flash);
    countDown(p.pulse);
    countDown(p.toneEffect);
    countDown(p.slide);

    PictureShake& s = p.shake;
    // Each time the counter runs out, one swing ends. From 100000 swings upward the count only
    // toggles (100000, 100001, 100000, …), so the shake never ends and its sign keeps flipping.
    if (s.swings > 0) {
        if (--s.counter <= 0) {
            if (s.swings < 100000) {
                --s.swings;
            } else {
                s.swings += (s.swings % 2 == 0) ? 1 : -1;
            }
            s.counter =
                static_cast<int32_t>(std::min<int64_t>(2 * int64_t{std::max(s.halfPeriod, 1)}, INT32_MAX));
        }
    }

    // Only the zoom snaps here. zoomAboutPoint reads the target centre once left is 0.
    if (countDown(p.pointZoom)) p.pointZoom.zoomStart = p.pointZoom.zoomTarget;

    PictureColourCycle& cycle = p.colourCycle;
    if (cycle.period > 0) {
        // Mode 0 counts 0..59 for a period of 30, and mode 1 counts 0..29.
        const int64_t modulus = cycle.mode == 0 ? 2 * int64_t{cycle.period} : cycle.period;
        cycle.counter = static_cast<int32_t>((int64_t{cycle.counter} + 1) % modulus);
    }

    PictureBreathing& breath = p.breathing;
    if (breath.period > 0) {
        // The counter runs below zero through the pause, where the zoom rests.
        const int64_t next = int64_t{breath.counter} - 1;
        breath.counter = next <= -int64_t{breath.pause}
                             ? static_cast<int32_t>(std::min<int64_t>(2 * int64_t{breath.period}, INT32_MAX))
                             : static_cast<int32_t>(next);
    }

    PicturePatternAnimation& anim = p.patternAnimation;
    if (anim.stepFrames > 0) {
        --anim.stepCounter;
        if (anim.stepCounter == 0) {
            anim.stepCounter = anim.stepFrames;
            const int64_t d = int64_t{anim.last} - anim.first;
            // s is the sign of last - first (1, -1, or 0 when they are equal): first 3 and last 7
            // give 1.
            const int32_t s = static_cast<int32_t>(d / std::max<int64_t>(std::abs(d), 1));
            switch (anim.mode) {
                case 0:
                    // Mode 0 steps toward last and stops stepping once there. It is the only mode
                    // that writes patternTarget.
                    if (anim.current == anim.last) {
                        anim.stepFrames = 0;
                    } else {
                        anim.current += s;
                        p.patternTarget = anim.current;
                    }
                    break;
                case 1:
                    // Mode 1 wraps round from last to first.
                    anim.current = anim.current == anim.last ? anim.first : anim.current + s;
                    break;
                case 2:
                    // Modes 2 and -2 bounce between first and last, flipping the mode at each end.
                    if (anim.current == anim.last) {
                        anim.mode = -2;
                        anim.current -= s;
                    } else {
                        anim.current += s;
                    }
                    break;
                case -2:
                    if (anim.current == anim.first) {
                        anim.mode = 2;
                        anim.current += s;
                    } else {
                        anim.current -= s;
                    }
                    break;
                default:
                    break;
            }
        }
    }

    PicturePairMove& shift = p.localShift;
    // Idleness is read before the countdown, so the shift stays active on the frame it finishes.
    // It turns off on a later step, and only if it ends at 0, 0.
    const bool shiftIdle = shift.left <= 0;
    if (countDown(shift)) {
        shift.xStart = shift.xTarget;
        shift.yStart = shift.yTarget;
    }
    p.localShiftActive = !(shiftIdle && shift.xTarget == 0 && shift.yTarget == 0);

    PicturePairMove& zoom = p.extraZoom;
    const bool zoomIdle = zoom.left <= 0;
    if (countDown(zoom)) {
        zoom.xStart = zoom.xTarget;
        zoom.yStart = zoom.yTarget;
    }
    // The extra zoom counts as idle only when it rests at 100, 100.
    p.extraZoomActive = !(zoomIdle && zoom.xTarget == 100 && zoom.yTarget == 100);

    if (countDown(p.extraAngle)) p.extraAngle.start = p.extraAngle.target;
    if (countDown(p.extraOpacity)) p.extraOpacity.start = p.extraOpacity.target;
    p.extraAngleOpacityActive = !(p.extraAngle.left <= 0 && p.extraOpacity.left <= 0 &&
                                  p.extraAngle.target == 0 && p.extraOpacity.target == 0);

    // Pushes the kept position, speed, volume and play state back into the movie once, then clears
    // the request.
    if (p.movieReapply) {
        p.movieReapply = 0;
        Mov_Seek(p.sourceImage, p.moviePosition);
        Mov_SetSpeed(p.sourceImage, p.movieSpeed * 0.01);
        Mov_SetVolume(p.sourceImage, PictureMovieVolume(p.movieVolume));
        if (p.moviePlaying == 1) {
            Mov_Play(p.sourceImage);
        } else {
            Mov_Pause(p.sourceImage);
        }
    }
    // Reads the movie's position and state back each frame. A looping movie that was playing and
    // now reports 0 is sought to 0 and played again.
    if (p.movieFlag) {
        const bool wasPlaying = p.moviePlaying == 1;
        p.moviePosition = Mov_Tell(p.sourceImage);
        p.moviePlaying = Mov_GetState(p.sourceImage);
        if (p.movieLoop && wasPlaying && p.moviePlaying == 0) {
            Mov_Seek(p.sourceImage, 0);
            Mov_Play(p.sourceImage);
            p.moviePlaying = 1;
        }
    }
}
