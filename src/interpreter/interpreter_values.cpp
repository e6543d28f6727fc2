// Values read and written on behalf of a running list: the relative IDs of
// the running event become absolute before the variable decoder sees them.
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/string_utils.h"
#include "data/game_basic_data.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/script_map_links.h"
#include "texts/localized_text.h"
#include "variables/game_variables.h"

namespace {

// IDs below this are literal values, not variable references; only ReadVariable and
// AbsoluteVariableId pass them through unchanged.
constexpr int32_t kLiteralLimit = 1000000;
// Relative self variables of the running map event: 1100000 to 1199999.
constexpr int32_t kEventSelfBase = 1100000;
// Relative self variables of the running common event: 1600000 to 1699999.
constexpr int32_t kCommonSelfBase = 1600000;
// Relative information of the running event: 9190000 to 9199999.
constexpr int32_t kEventInfoBase = 9190000;

bool inRange(int32_t id, int32_t base, int32_t span) {
    return id >= base && id < base + span;
}

// base + owner × scale + offset; owners come from lists and IDs, so the sum
// is kept in 32-bit wrap-around arithmetic for owners that damaged data makes huge.
int32_t ownedId(int32_t base, int32_t owner, int32_t scale, int32_t offset) {
    // The sum is taken in 64 bits, and the casts keep only its low 32 bits. For example,
    // ownedId(1000000, 5, 10, 3) gives 1000053.
    const int64_t v = int64_t{base} + int64_t{owner} * scale + offset;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

int32_t commonSelfId(int32_t id, int32_t commonId) {
    // Only the last two digits of the offset survive. For example, id 1600007 with commonId 12
    // gives 15000000 + 1200 + 7 = 15001207.
    return ownedId(15000000, commonId, 100, (id - kCommonSelfBase) % 100);
}

int32_t eventInfoId(int32_t id, int32_t eventId) {
    // For example, id 9190003 with eventId 4 gives 9100000 + 40 + 3 = 9100043.
    return ownedId(9100000, eventId, 10, (id - kEventInfoBase) % 10);
}

int32_t eventSelfId(int32_t id, int32_t eventId) {
    // For example, id 1100002 with eventId 7 gives 1000072.
    return ownedId(1000000, eventId, 10, (id - kEventSelfBase) % 10);
}

// The two relative forms that every access rewrites.
int32_t sharedRelativeToAbsolute(int32_t id, int32_t eventId, int32_t commonId) {
    if (inRange(id, kCommonSelfBase, 100000)) return commonSelfId(id, commonId);
    if (inRange(id, kEventInfoBase, 10000)) return eventInfoId(id, eventId);
    // Every other ID, event self IDs included, is returned unchanged.
    return id;
}

void setMapOverride(const Game_EventInterpreter& interpreter) {
    // Only when no common event runs (commonId -1), or the data is older than 317, does
    // Variables.mapOverride take this interpreter's mapId.
    if (interpreter.commonId == -1 || LoadedBasicData.DataVersion < 317)
        Variables.mapOverride = interpreter.mapId;
}

}  // namespace

int32_t Game_EventInterpreter::AbsoluteVariableId(int32_t id) {
    // Literals return before setMapOverride, so they never touch the override.
    if (id < kLiteralLimit) return id;
    // A self variable with no running map event (eventId < 0) becomes ID 0.
    if (inRange(id, kEventSelfBase, 100000))
        id = eventId < 0 ? 0 : eventSelfId(id, eventId);
    else
        id = sharedRelativeToAbsolute(id, eventId, commonId);
    setMapOverride(*this);
    return id;
}

int32_t Game_EventInterpreter::ReadVariable(int32_t id) {
    // ReadVariable(5) returns 5 itself, not the value of variable 5.
    if (id < kLiteralLimit) return id;
    return Variables.GetVariable(AbsoluteVariableId(id));
}

void Game_EventInterpreter::WriteVariable(int32_t id, int32_t value) {
    // Writes have no literal cutoff, so every ID is a target.
    if (inRange(id, kEventSelfBase, 100000)) {
        if (eventId < 0) {
            // A self-variable write with no calling map event reports and writes nothing.
            ReportError(true,
                        FormatText(LocalizedText("マップEvのセルフ変数に格納しようとしましたが、呼出元マップ"
                                                 "Evがありませんでした => %d"),
                                   id),
                        ErrorLocationText(), "");
            return;
        }
        id = eventSelfId(id, eventId);
    } else {
        id = sharedRelativeToAbsolute(id, eventId, commonId);
    }
    setMapOverride(*this);
    Variables.SetVariable(id, value);
}

std::string Game_EventInterpreter::ReadVariableString(int32_t id) {
    // String access rewrites only the common-self and event-information forms; 1100000-range IDs
    // reach GetVariableString unchanged.
    id = sharedRelativeToAbsolute(id, eventId, commonId);
    setMapOverride(*this);
    return Variables.GetVariableString(id);
}

void Game_EventInterpreter::WriteVariableString(int32_t id, std::string text) {
    id = sharedRelativeToAbsolute(id, eventId, commonId);
    setMapOverride(*this);
    Variables.SetVariableString(id, nullptr, std::move(text));
}

Game_Character* Game_EventInterpreter::CharacterByNumber(int32_t number) {
    // The number may itself be a variable reference, so its value is read first.
    const int32_t n = ReadVariable(number);
    if (n < -7) return nullptr;
    // -1 names the running event, so it has no character when eventId is -1.
    if (n == -1 && eventId == -1) return nullptr;
    return ScriptMapLinks.characterByNumber(n, eventId);
}

MoveRoute Game_EventInterpreter::ResolveMoveRoute(MoveRoute route) {
    // eventId is swapped for the target character's ID, so relative IDs in the route resolve
    // against that character; it is restored before returning.
    const int32_t savedEventId = eventId;
    // The character number comes from ints[1] of the running command, or 0 when it has none.
    const int32_t firstArgument =
        currentCommand && currentCommand->ints.size() > 1 ? currentCommand->ints[1] : 0;
    const Game_Character* character = CharacterByNumber(firstArgument);
    const int32_t characterId = character ? ScriptMapLinks.characterId(*character) : -1;
    eventId = characterId;
    // From data version 325, self IDs stay IDs bound to the character, and IDs in 1000000 to
    // 1099999 or 2000000 to 2999999 stay as they are. Every other ID, and under older data every
    // non-literal argument, becomes its current value.
    const bool bindsLate = LoadedBasicData.DataVersion >= 325;
    auto currentValue = [this](int32_t id) {
        setMapOverride(*this);
        return Variables.GetVariable(id);
    };
    for (MoveCommand& command : route.commands) {
        for (size_t k = 0; k < command.args.size(); ++k) {
            // The first argument of codes 28 and 55 is never rewritten.
            if (k == 0 && (command.code == 28 || command.code == 55)) continue;
            int32_t& v = command.args[k];
            if (v < kLiteralLimit) continue;
            if (bindsLate) {
                if (inRange(v, kEventSelfBase, 100000)) {
                    // Without a character the relative ID stays. For example, v 1100004 with
                    // characterId 3 becomes 1000034.
                    if (characterId >= 0) v = ownedId(1000000, characterId, 10, v - kEventSelfBase);
                } else if (!inRange(v, 1000000, 100000) && !inRange(v, 2000000, 1000000)) {
                    v = currentValue(sharedRelativeToAbsolute(v, eventId, commonId));
                }
            } else if (inRange(v, kEventSelfBase, 100000)) {
                // Under older data a self variable with no character becomes 0.
                v = characterId < 0 ? 0 : currentValue(eventSelfId(v, characterId));
            } else {
                v = currentValue(sharedRelativeToAbsolute(v, eventId, commonId));
            }
        }
    }
    eventId = savedEventId;
    return route;
}
