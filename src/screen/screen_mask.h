// The screen mask: a screen-sized mask and its loaded mask images.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/handles.h"

struct ScreenMaskRecord {
    int32_t maskScreenCreated = 0;
    std::map<std::string, KitHandle> maskImages;
    std::vector<std::vector<int32_t>> operations;
    std::vector<std::string> operationNames;
    int32_t ready = 1;  // 0 only while the mask is rebuilt after a device reset

    // Asks the platform to drop the mask screen and every mask, which before
    // its start it accepts and ignores.
    ScreenMaskRecord();
};

extern ScreenMaskRecord Game_ScreenMask;

// (-1, -1, -1, 0, "") forgets the recorded mask operations.
void RecordMaskOperation(int32_t a, int32_t b, int32_t c, int32_t d, const std::string& name);
