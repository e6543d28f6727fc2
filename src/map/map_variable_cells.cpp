/*
 * Reads and writes the cells of map characters that information IDs name. An ID below 9,180,000
 * picks map event (ID − 9,100,000) / 10 and a higher one picks party member (ID − 9,180,000) / 10;
 * in both cases the last digit picks the field. For example, 9,100,123 is field 3 of event 12, and
 * 9,180,016 is field 6 of the first follower. Image IDs read or set the character's chip file
 * instead of a field. A write to the image also sets the runtime flag for changed character
 * images.
 */
#include "map/map_variable_cells.h"

#include "data/game_basic_data.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"

namespace {

// Linear search of the current map's events, returning the first with a matching id, or null when
// none has it.
Game_Event* mapEventById(int32_t eventId) {
    for (Game_Event& event : CurrentMap.Events)
        if (event.id == eventId) return &event;
    return nullptr;
}

// Party member 0 is the player, n the n-th follower.
Game_Character* partyMember(int32_t member) {
    if (member == 0) return &CurrentPlayer;
    if (member >= 1 && static_cast<size_t>(member) <= CurrentPlayer.followers.size())
        return &CurrentPlayer.followers[member - 1];
    return nullptr;
}

// Fields 0 and 1 give x and y halved, while fields 2 and 3 give them raw, so writing 5 to field 0
// stores x = 10 and reads back 5. Field 5 is the first page byte, or 0 when there are none. Any
// field outside 0–8 reads 0.
int32_t readCharacterField(Game_Character& c, int32_t field) {
    switch (field) {
        case 0:
            return c.x / 2;
        case 1:
            return c.y / 2;
        case 2:
            return c.x;
        case 3:
            return c.y;
        case 4:
            return c.height;
        case 5:
            return c.pageBytes.empty() ? 0 : c.pageBytes[0];
        case 6:
            return c.direction;
        case 7:
            return c.pixelX;
        case 8:
            return c.pixelY;
        default:
            return 0;
    }
}

int32_t clampToInt32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// member is -1 for a map event, else the party member.
void writeCharacterField(Game_Character& c, int32_t field, int32_t value, int32_t member) {
    const bool mapEvent = member < 0;
    // The page choice before field 5 and 6 writes happens only for map events, and only when the
    // data version is 317 or later.
    const bool pageChoice = mapEvent && LoadedBasicData.DataVersion >= 317;
    switch (field) {
        case 0:
            // The doubling is done in unsigned arithmetic, so a large value wraps instead of
            // overflowing a signed int.
            c.x = static_cast<int32_t>(static_cast<uint32_t>(value) * 2u);
            break;
        case 1:
            c.y = static_cast<int32_t>(static_cast<uint32_t>(value) * 2u);
            break;
        case 2:
            c.x = value;
            break;
        case 3:
            c.y = value;
            break;
        case 4:
            c.height = value;
            break;
        case 5:
            if (pageChoice) c.ChoosePage(1);
            // Without a page byte list there is no shadow entry to write.
            if (!c.pageBytes.empty()) c.pageBytes[0] = static_cast<uint8_t>(value);
            // The player's value is also kept in SystemState as 16 bits. A follower's value goes
            // to its slot only when that slot exists.
            if (member == 0) SystemState.PlayerShadowNumber = static_cast<int16_t>(value);
            if (member >= 1 && static_cast<size_t>(member) <= SystemState.FollowerShadowNumbers.size())
                SystemState.FollowerShadowNumbers[member - 1] = value;
            break;
        case 6: {
            if (pageChoice) c.ChoosePage(1);
            // The value is clamped to 1–9 first. Without an eight-direction sheet, a map event
            // turns every odd direction into 2, while a party member turns 1, 3 and 5 into 2 and 7
            // and 9 into 8. With the sheet, only 5 becomes 2. For example, 9 gives 8 for a
            // follower without the sheet and 2 for a map event.
            int16_t direction = static_cast<int16_t>(value < 1 ? 1 : (value > 9 ? 9 : value));
            if (!c.eightDirSheet) {
                if (mapEvent) {
                    if (direction % 2 == 1) direction = 2;
                } else if (direction == 1 || direction == 3 || direction == 5) {
                    direction = 2;
                } else if (direction == 7 || direction == 9) {
                    direction = 8;
                }
            } else if (direction == 5) {
                direction = 2;
            }
            c.direction = direction;
            break;
        }
        case 7:
            // The difference between the wanted and the current pixel position is saturated to 32
            // bits and passed as a relative slide.
            c.SlideByPixels(clampToInt32(int64_t{value} - c.pixelX), 0);
            break;
        case 8:
            c.SlideByPixels(0, clampToInt32(int64_t{value} - c.pixelY));
            break;
        default:
            break;
    }
}

void setChipImage(Game_Character& c, bool mapEvent, const std::string& name) {
    if (mapEvent) c.ChoosePage(1);
    c.SetGraphic(name);
    Game_RuntimeState.CharacterImagesChanged = 1;
}

// The character that information IDs 9,100,000-9,189,999 name, or null.
// member receives -1 for a map event.
Game_Character* informationCharacter(int32_t id, int32_t& member) {
    if (id < 9180000) {
        member = -1;
        return mapEventById((id - 9100000) / 10);
    }
    member = (id - 9180000) / 10;
    return partyMember(member);
}

}  // namespace

int32_t CurrentMapNumber() {
    return CurrentMap.MapId;
}

int32_t ReadCharacterCell(int32_t id) {
    int32_t member = 0;
    Game_Character* c = informationCharacter(id, member);
    // A missing map event reads 0, while a missing party member reads -1.
    if (!c) return member < 0 ? 0 : -1;
    return readCharacterField(*c, id % 10);
}

void WriteCharacterCell(int32_t id, int32_t value) {
    int32_t member = 0;
    Game_Character* c = informationCharacter(id, member);
    if (c) writeCharacterField(*c, id % 10, value, member);
}

bool ReadCharacterImage(int32_t id, std::string& name) {
    int32_t member = 0;
    Game_Character* c = informationCharacter(id, member);
    // On failure, name is left as it was.
    if (!c) return false;
    name = c->chipFile;
    return true;
}

void WriteCharacterImage(int32_t id, std::string name) {
    int32_t member = 0;
    Game_Character* c = informationCharacter(id, member);
    if (c) setChipImage(*c, member < 0, name);
}
