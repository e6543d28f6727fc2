// The contents of Game.dat: the game's basic settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameBasicData {
    std::vector<uint8_t> byteBlock;
    std::vector<int16_t> shortBlock;
    int32_t utf8Flag = -1;
    std::vector<std::string> textBlock;
    // The data version that version-dependent rules test, and the version of
    // the editor that saved the data.
    int32_t DataVersion = 0;
    int32_t SavedVersion = 0;
};

extern GameBasicData LoadedBasicData;
