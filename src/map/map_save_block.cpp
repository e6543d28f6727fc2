#include "map/map_save_block.h"

#include "base/save_buffer.h"
#include "map/game_map.h"
#include "map/game_player.h"

void WriteMapSave(const Game_Map& map) {
    SaveBuffer.WriteI32(map.MapId);
    SaveBuffer.WriteI32(map.ScrollX);
    SaveBuffer.WriteI32(map.ScrollY);
}

bool ReadMapSave(Game_Map& map, bool) {
    return SaveBuffer.ReadI32(&map.MapId) && SaveBuffer.ReadI32(&map.ScrollX) &&
           SaveBuffer.ReadI32(&map.ScrollY);
}

void WritePlayerSave(const Game_Player& player) {
    SaveBuffer.WriteI32(player.x);
    SaveBuffer.WriteI32(player.y);
}

bool ReadPlayerSave(Game_Player& player) {
    return SaveBuffer.ReadI32(&player.x) && SaveBuffer.ReadI32(&player.y);
}
