#include "screen/screen_mask.h"

#include "platform/gfx.h"

ScreenMaskRecord::ScreenMaskRecord() {
    Gfx_DeleteMaskScreen();
    Gfx_DeleteAllMasks();
}

void RecordMaskOperation(int32_t a, int32_t b, int32_t c, int32_t d, const std::string& name) {
    if (a == -1 && b == -1 && c == -1) {
        Game_ScreenMask.operations.clear();
        Game_ScreenMask.operationNames.clear();
        return;
    }
    Game_ScreenMask.operations.push_back({a, b, c, d});
    Game_ScreenMask.operationNames.push_back(name);
}
