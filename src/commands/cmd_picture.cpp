/*
 * Decodes the picture command's packed word at index 1 into an operation (show, move, erase, clear
 * queue), a source, and the range, four-corner, blend and zoom bits. Each argument is read through
 * Reader, which resolves variable call IDs, and readPlacement fills either a show or a move
 * argument set in one shared order. The picture number at index 2, optionally widened into a range
 * by a second number, is logged before anything runs. Show hands the range to one of the show
 * functions, while move, erase and clear queue visit only the pictures that exist in the range.
 */
#include "commands/cmd_picture.h"

#include <algorithm>
#include <type_traits>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/token_conversion.h"
#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_move.h"
#include "screen/pictures/picture_show.h"
#include "screen/pictures/picture_watch.h"
#include "texts/localized_text.h"
#include "variables/game_variables.h"

namespace {

constexpr int32_t kNeutralTone = 0x646464;
constexpr int32_t kToneByVariables = 0x2000000;
constexpr int32_t kKeep = -1000000;

enum Operation { kShow = 0, kMove = 1, kErase = 2, kClearQueue = 3 };

// Each index is read once: a variable call ID such as a random number gives
// one value for every use in the command.
struct Reader {
    Game_EventInterpreter& interpreter;
    const EventCommand& command;
    // Every read goes through ReadVariable, so a constant and a variable call ID are both accepted
    // wherever this is used.
    int32_t operator()(size_t index) const { return interpreter.ReadVariable(CommandInt(command, index)); }
    // Indices checked with has are optional: a shorter command leaves the field at its default.
    bool has(size_t index) const { return index < command.ints.size(); }
};

const char* operationName(int32_t op) {
    switch (op) {
        case kShow:
            return "New";
        case kMove:
            return "Move";
        case kErase:
            return "Delete";
        case kClearQueue:
            return "Delay Reset";
        default:
            return nullptr;
    }
}

// The name or text of a show by its source; false for a source that shows nothing.
bool showName(const Reader& r, int32_t source, std::string* name) {
    Game_EventInterpreter& in = r.interpreter;
    switch (source) {
        case 0:
        case 3:
            *name = CommandText(r.command, 0);
            return true;
        case 1:
            *name = TokensToTextInPlace(in.ReadVariableString(CommandInt(r.command, 12)));
            return true;
        case 4:
            *name = TokensToText(in.ReadVariableString(CommandInt(r.command, 12)));
            return true;
        case 2:
            *name = ExpandTextCodes(in.eventId, in.commonId, in.mapId, false, false, nullptr, nullptr, false,
                                    CommandText(r.command, 0));
            return true;
        default:
            return false;
    }
}

// The values that a show and a move share, read in the command's order: a
// show also reads its pieces after the frames.
template <class Args>
void readPlacement(const Reader& r, int32_t word, bool fourCorner, Args& a) {
    a.relative = ((word >> 16) & 0xF) == 1;
    // The tone word at index 13 is taken as is, not through a variable, because its bits choose
    // how the tone is read.
    if (r.has(13)) a.toneWord = CommandInt(r.command, 13);
    if (r.has(14)) a.delay = r(14);
    if (a.toneWord & kToneByVariables) {
        // Each part is clamped to 0..200 and packed one byte each; for example 100, 100, 100 gives
        // 6553600 + 25600 + 100 = 0x646464, the same value as kNeutralTone.
        const int32_t red = std::clamp(r(16), 0, 200), green = std::clamp(r(17), 0, 200),
                      blue = std::clamp(r(18), 0, 200);
        a.toneWord = red * 65536 + green * 256 + blue;
    }
    a.frames = r(3);
    if constexpr (std::is_same_v<Args, PictureShowArgs>) {
        a.anchor = (word >> 12) & 0xF;
        a.splitX = r(4);
        a.splitY = r(5);
    }
    a.pattern = r(6);
    a.opacity = r(7);
    a.x = r(8);
    a.y = r(9);
    const int32_t zoom = r(10);
    a.angle = r(11);
    // The zoom mode: 0 sets both axes from index 10, 1 only Y, 2 only X, 3 takes X from 10 and Y
    // from 19, and 4 sets both to kKeep; any other mode leaves the defaults.
    switch ((word >> 20) & 0xF) {
        case 0:
            a.zoomX = a.zoomY = zoom;
            break;
        case 1:
            a.zoomY = zoom;
            break;
        case 2:
            a.zoomX = zoom;
            break;
        case 3:
            a.zoomX = zoom;
            a.zoomY = r(19);
            break;
        case 4:
            a.zoomX = a.zoomY = kKeep;
            break;
        default:
            break;
    }
    if (fourCorner) {
        a.corners[0] = a.x;
        a.corners[1] = a.y;
        // Corners 2 to 7 come from indices 20 to 25; the first corner is the x, y just read.
        for (size_t i = 2; i < 8; ++i)
            a.corners[i] = r(18 + i);
    }
}

// The existing pictures of first..last, in number order.
template <class Action>
void eachPicture(int32_t first, int32_t last, Action action) {
    std::vector<Game_Picture>& pictures = Game_PictureList.pictures;
    // The loop stops at the first picture numbered past last, so it relies on the list being
    // ordered by number.
    for (size_t i = static_cast<size_t>(FindPictureIndex(first)); i < pictures.size(); ++i) {
        if (pictures[i].number > last) break;
        action(pictures[i]);
    }
}

}  // namespace

bool CmdPicture(Game_EventInterpreter& interpreter, const EventCommand& command) {
    const Reader r{interpreter, command};
    const int32_t word = CommandInt(command, 1);
    const int32_t op = word & 0xF;
    const int32_t source = (word >> 4) & 0xF;
    // Bit 24 makes the command cover a range of pictures, and bit 26 places a picture by four
    // corners.
    const bool ranged = (word & (1 << 24)) != 0;
    const bool fourCorner = (word & (1 << 26)) != 0;

    PictureShowArgs shown;
    // A move keeps what the command does not give, except the zoom and the
    // tone, whose command defaults are those of a show.
    PictureMoveArgs moved;
    moved.zoomX = moved.zoomY = 100;
    moved.toneWord = kNeutralTone;
    int32_t delay = 0;
    if (op == kShow) {
        readPlacement(r, word, fourCorner, shown);
        delay = shown.delay;
    } else if (op == kMove) {
        readPlacement(r, word, fourCorner, moved);
        delay = moved.delay;
    } else if (op == kErase && r.has(4)) {
        delay = r(4);
    }

    int32_t first = r(2), last = first;
    // The range's second number lies at index 6 for erase, 3 for clear queue and 15 otherwise; the
    // two numbers may come in either order, so 5 and 2 give first 2, last 5.
    const size_t endIndex = op == kErase ? 6 : (op == kClearQueue ? 3 : 15);
    if (ranged && r.has(endIndex) && op <= kClearQueue) {
        const int32_t end = r(endIndex);
        first = std::min(first, end);
        last = std::max(last, end);
    }
    const char* opName = operationName(op);
    // An unknown operation logs an empty name, and clear queue logs a delay of 0.
    LogPictureOperation(first, last, opName ? LocalizedText(opName) : "", op <= kErase ? delay : 0);

    switch (op) {
        case kShow: {
            // Bit 27 adds 512 and outranks bit 25, which adds 256; blend 1 with both bits set
            // gives 513.
            shown.blendWord = (word >> 8) & 0xF;
            if (word & (1 << 27)) {
                shown.blendWord += 512;
            } else if (word & (1 << 25)) {
                shown.blendWord += 256;
            }
            std::string name;
            // A source with no name (5 and up) shows nothing, but the range has already been
            // logged.
            if (!showName(r, source, &name)) break;
            if (source == 2) {
                ShowTextPictureRange(first, last, name, shown);
            } else if (fourCorner && source <= 1) {
                // For image sources 0 and 1 the four corners fix the shape, so zoom and angle are
                // set to kKeep; sources 3 and 4 take the plain path with its last argument true
                // even when bit 26 is set.
                shown.zoomX = shown.zoomY = shown.angle = kKeep;
                ShowPictureRangeFourCorner(first, last, name, shown);
            } else {
                ShowPictureRange(first, last, name, shown, source >= 3);
            }
            break;
        }
        case kMove:
            moved.blend = (word >> 8) & 0xF;
            // A four-corner move keeps zoom and angle in the same way as a four-corner show.
            if (fourCorner) moved.zoomX = moved.zoomY = moved.angle = kKeep;
            eachPicture(first, last, [&](Game_Picture& p) {
                if (fourCorner) {
                    MovePictureFull(p, moved);
                } else {
                    MovePicture(p, moved);
                }
                // Each moved picture records the map and the running command's location.
                p.moveOrigin = {CurrentMapId(), RunningCommandLocation.mapEventId,
                                RunningCommandLocation.commonEventId, RunningCommandLocation.line};
            });
            break;
        case kErase: {
            // An erase takes its frame count from index 3.
            const int32_t frames = r(3);
            eachPicture(first, last,
                        [&](Game_Picture& p) { ErasePicture(p, frames, delay, kPictureToneKeep); });
            break;
        }
        case kClearQueue:
            // Clearing the queue drops each picture's queued entries and nothing else.
            eachPicture(first, last, [](Game_Picture& p) { p.queue.clear(); });
            break;
        default:
            break;
    }
    return true;
}
