#include "commands/cmd_picture.h"

#include <algorithm>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/string_utils.h"
#include "base/token_conversion.h"
#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/script_picture_links.h"
#include "interpreter/text_codes.h"
#include "screen/pictures/picture_watch.h"
#include "texts/localized_text.h"

namespace {

constexpr int32_t kToneKeep = 16777216;
constexpr int32_t kToneByVariables = 0x2000000;
constexpr int32_t kKeep = -1000000;

enum Operation { kShow = 0, kMove = 1, kErase = 2, kClearQueue = 3 };

// Each index is read once: a variable call ID such as a random number gives
// one value for every use in the command.
struct Reader {
    Game_EventInterpreter& interpreter;
    const EventCommand& command;
    int32_t operator()(size_t index) const { return interpreter.ReadVariable(CommandInt(command, index)); }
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

std::string tokensToTextInPlace(std::string text) {
    return ReplaceAll(TokensToText(std::move(text)), "\n", "\\n");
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
            *name = tokensToTextInPlace(in.ReadVariableString(CommandInt(r.command, 12)));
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

}  // namespace

bool CmdPicture(Game_EventInterpreter& interpreter, const EventCommand& command) {
    const Reader r{interpreter, command};
    const int32_t word = CommandInt(command, 1);
    const int32_t op = word & 0xF;
    const int32_t source = (word >> 4) & 0xF;
    const bool ranged = (word & (1 << 24)) != 0;
    const bool fourCorner = (word & (1 << 26)) != 0;

    PictureCommandArgs a;
    a.relative = ((word >> 16) & 0xF) == 1;
    a.anchor = (word >> 12) & 0xF;
    if (op == kShow || op == kMove) {
        if (r.has(13)) a.toneWord = CommandInt(command, 13);
        if (r.has(14)) a.delay = r(14);
        if (a.toneWord & kToneByVariables) {
            const int32_t red = std::clamp(r(16), 0, 200), green = std::clamp(r(17), 0, 200),
                          blue = std::clamp(r(18), 0, 200);
            a.toneWord = red * 65536 + green * 256 + blue;
        }
        a.frames = r(3);
        if (op == kShow) {
            a.splitX = r(4);
            a.splitY = r(5);
        }
        a.pattern = r(6);
        a.opacity = r(7);
        a.x = r(8);
        a.y = r(9);
        const int32_t zoom = r(10);
        a.angle = r(11);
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
            for (size_t i = 2; i < 8; ++i)
                a.corners[i] = r(18 + i);
        }
    } else if (op == kErase) {
        if (r.has(4)) a.delay = r(4);
        a.toneWord = kToneKeep;
    }

    int32_t first = r(2), last = first;
    const size_t endIndex = op == kErase ? 6 : (op == kClearQueue ? 3 : 15);
    if (ranged && r.has(endIndex) && op <= kClearQueue) {
        const int32_t end = r(endIndex);
        first = std::min(first, end);
        last = std::max(last, end);
    }
    const char* opName = operationName(op);
    LogPictureOperation(first, last, opName ? LocalizedText(opName) : "", op <= kErase ? a.delay : 0);

    switch (op) {
        case kShow: {
            a.blend = (word >> 8) & 0xF;
            if (word & (1 << 27)) {
                a.blend += 512;
            } else if (word & (1 << 25)) {
                a.blend += 256;
            }
            std::string name;
            if (!showName(r, source, &name)) break;
            if (source == 2) {
                ScriptPictureLinks.show(first, last, name, a, PictureShowForm::Text);
            } else if (fourCorner && source <= 1) {
                a.zoomX = a.zoomY = a.angle = kKeep;
                ScriptPictureLinks.show(first, last, name, a, PictureShowForm::FourCorner);
            } else {
                ScriptPictureLinks.show(first, last, name, a,
                                        source >= 3 ? PictureShowForm::Primitive : PictureShowForm::Image);
            }
            break;
        }
        case kMove:
            a.blend = (word >> 8) & 0xF;
            if (fourCorner) a.zoomX = a.zoomY = a.angle = kKeep;
            ScriptPictureLinks.move(first, last, a, fourCorner);
            break;
        case kErase:
            ScriptPictureLinks.erase(first, last, r(3), a.delay);
            break;
        case kClearQueue:
            ScriptPictureLinks.clearQueue(first, last);
            break;
        default:
            break;
    }
    return true;
}
