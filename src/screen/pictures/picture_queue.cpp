/*
 * Runs each picture's delayed commands and its step for every frame. A delayed command is stored
 * as an integer list (delay, kind, then that kind's arguments), together with its text and an
 * optional watch line. Each step lowers every delay by TicksPerFrame. Once a delay reaches zero or
 * below, the entry is removed, its show, move or erase arguments are rebuilt, and the command is
 * called with no delay. The step then advances the text reveal and the effects and counts the move
 * down; an erasing picture whose counter runs out gives up its images.
 */
#include "screen/pictures/picture_queue.h"

#include <algorithm>

#include "base/engine_state.h"
#include "base/error_report.h"
#include "screen/pictures/picture_effects.h"
#include "screen/pictures/picture_filters.h"
#include "screen/pictures/picture_move.h"
#include "screen/pictures/picture_show.h"
#include "screen/pictures/picture_sources.h"
#include "screen/pictures/picture_text.h"
#include "screen/pictures/picture_watch.h"

namespace {

// Integers a delayed command of each kind holds; an entry with fewer (from
// damaged save data) replays nothing.
size_t intsOfKind(int32_t kind) {
    // Each count is the two leading integers plus that kind's arguments. A move holds delay, kind,
    // x, y and the nine-integer move tail: 2 + 2 + 9 = 13. An unknown kind gets SIZE_MAX, so no
    // entry is long enough and replay skips it.
    switch (kind) {
        case kQueueShowImage:
        case kQueueShowPrimitive:
            return 16;
        case kQueueShowText:
            return 14;
        case kQueueMove:
            return 13;
        case kQueueErase:
            return 4;
        case kQueueShowFourCorner:
            return 22;
        case kQueueMoveFull:
            return 19;
        default:
            return SIZE_MAX;
    }
}

// e[from], e[from + 1], ... as the shared tail of the show arguments.
void readShowTail(PictureShowArgs& a, const std::vector<int32_t>& e, size_t from) {
    // These ten integers must stay in this order, because the queued layout depends on it.
    a.pattern = e[from];
    a.opacity = e[from + 1];
    a.blendWord = e[from + 2];
    a.frames = e[from + 3];
    a.zoomX = e[from + 4];
    a.zoomY = e[from + 5];
    a.angle = e[from + 6];
    a.anchor = e[from + 7];
    a.toneWord = e[from + 8];
    a.relative = e[from + 9] != 0;
}

// The move tail has nine integers: it has no anchor, unlike the show tail.
void readMoveTail(PictureMoveArgs& a, const std::vector<int32_t>& e, size_t from) {
    a.pattern = e[from];
    a.opacity = e[from + 1];
    a.blend = e[from + 2];
    a.frames = e[from + 3];
    a.zoomX = e[from + 4];
    a.zoomY = e[from + 5];
    a.angle = e[from + 6];
    a.toneWord = e[from + 7];
    a.relative = e[from + 8] != 0;
}

void replay(Game_Picture& p, const PictureQueuedCommand& entry) {
    const std::vector<int32_t>& e = entry.ints;
    // Reading e[1] is in range because stepQueue drops entries with fewer than two integers before
    // it replays anything.
    const int32_t kind = e[1];
    if (e.size() < intsOfKind(kind)) return;
    static const std::string kNoText;
    // A command stored without any string replays with an empty name.
    const std::string& text = entry.strings.empty() ? kNoText : entry.strings[0];
    switch (kind) {
        case kQueueShowImage:
        case kQueueShowPrimitive: {
            PictureShowArgs a;
            a.splitX = e[2];
            a.splitY = e[3];
            a.x = e[4];
            a.y = e[5];
            readShowTail(a, e, 6);
            ShowPicture(p, a, kind, text);
            break;
        }
        case kQueueShowText: {
            PictureShowArgs a;
            a.x = e[2];
            a.y = e[3];
            readShowTail(a, e, 4);
            ShowTextPicture(p, a, text);
            break;
        }
        case kQueueShowFourCorner: {
            PictureShowArgs a;
            a.splitX = e[2];
            a.splitY = e[3];
            std::copy(e.begin() + 4, e.begin() + 12, a.corners.begin());
            readShowTail(a, e, 12);
            ShowPictureFourCorner(p, a, text);
            break;
        }
        case kQueueMove: {
            PictureMoveArgs a;
            a.x = e[2];
            a.y = e[3];
            readMoveTail(a, e, 4);
            MovePicture(p, a);
            break;
        }
        case kQueueMoveFull: {
            PictureMoveArgs a;
            std::copy(e.begin() + 2, e.begin() + 10, a.corners.begin());
            readMoveTail(a, e, 10);
            MovePictureFull(p, a);
            break;
        }
        case kQueueErase:
            // The delay is passed as 0 so the erase acts now and is not queued again.
            ErasePicture(p, e[2], 0, e[3]);
            break;
        default:
            break;
    }
}

void stepQueue(Game_Picture& p) {
    size_t i = 0;
    while (i < p.queue.size()) {
        PictureQueuedCommand& entry = p.queue[i];
        if (entry.ints.size() < 2) {
            p.queue.erase(p.queue.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        // With TicksPerFrame 1, a delay of 3 becomes 2, 1 and 0 over three steps and replays in
        // the fourth. The index i only advances here; when an entry is erased, the next entry
        // slides into slot i.
        if (entry.ints[0] > 0) {
            entry.ints[0] -= TicksPerFrame;
            ++i;
            continue;
        }
        // Taken out first: the replay may queue nothing, but it must not
        // see its own entry.
        PictureQueuedCommand command = std::move(entry);
        p.queue.erase(p.queue.begin() + static_cast<ptrdiff_t>(i));
        replay(p, command);
        // strings[1] exists only when QueuePictureCommand added the watch line, which it does only
        // in test play with the debug window open.
        if (TestPlay && DebugWindowOpen == 1 && command.strings.size() > 1 && !command.strings[1].empty())
            AppendDebugLog(command.strings[1]);
    }
}

}  // namespace

void QueuePictureCommand(Game_Picture& p, std::vector<int32_t> ints, std::string text, int32_t watchKind) {
    PictureQueuedCommand entry;
    entry.ints = std::move(ints);
    entry.strings.push_back(std::move(text));
    if (TestPlay && DebugWindowOpen == 1) entry.strings.push_back(LogPictureWatch(p, watchKind));
    p.queue.push_back(std::move(entry));
}

void StepPictureQueue(Game_Picture& p) {
    if (!p.queue.empty()) stepQueue(p);
    if (p.textFlag) AdvanceTextPicture(p);
    StepPictureEffects(p);
    // The subtraction is done in 64 bits so that a counter near INT32_MIN cannot overflow before
    // the clamp.
    const int64_t c = int64_t{p.moveCounter} - TicksPerFrame;
    if (p.erasing) {
        // An erasing picture keeps counting below zero. At zero or below, its file is marked for
        // release, its baked image is dropped and erased is set, so UpdatePictures can remove it
        // once its queue is empty.
        p.moveCounter = static_cast<int32_t>(std::max<int64_t>(c, INT32_MIN));
        if (c <= 0) {
            MarkPictureFileForRelease(0, p.number, p.fileName);
            ReleaseBakedPicture(p);
            p.erased = 1;
            p.notYetShown = 1;
            p.sourceImage = 0;
            p.previousSourceImage = 0;
        }
    } else {
        // Otherwise the counter stops at -1: starting at 5 with two ticks per frame it goes 3, 1,
        // -1 and stays there.
        p.moveCounter = static_cast<int32_t>(std::max<int64_t>(-1, c));
    }
}
