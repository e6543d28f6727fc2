// Writes "Game.dat".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/game_basic_data.h"
#include "support/byte_writer.h"

struct GameDataFileOptions {
    DataFileOptions file;   // UTF-8 or code page, key bytes, scrambled or plain (never checked)
    uint8_t format = 0xC4;  // 0xC2, 0xC3 or 0xC4
    // How many elements of each block to store; -1 stores the whole block.
    int32_t byteCount = -1;
    int32_t textCount = -1;
    int32_t shortCount = -1;
};

// Texts of a code-page file use the code page that byte 17 of the data
// chooses, as the loader reads them.
std::vector<uint8_t> MakeGameDataFile(const GameBasicData& data, const GameDataFileOptions& options = {});
