/*
 * Keeps the screen mask's record of operations beside the platform mask. The constructor drops any
 * platform mask, RecordMaskOperation records only while Recording is positive, and FillScreenMask
 * creates the mask screen on its first use before filling it.
 */
#include "screen/screen_mask.h"

#include "platform/gfx.h"

ScreenMaskRecord::ScreenMaskRecord() {
    Gfx_DeleteMaskScreen();
    Gfx_DeleteAllMasks();
}

void RecordMaskOperation(int32_t kind, int32_t x, int32_t y, int32_t value, const std::string& name) {
    ScreenMaskRecord& mask = Game_ScreenMask;
    if (mask.Recording <= 0) return;
    // A fill replaces the whole record, with an entry of x -9999 and y -1 holding the fill value.
    if (kind == -1) {
        mask.Operations.clear();
        mask.OperationNames.clear();
        mask.Operations.push_back({-9999, -1, value});
        mask.OperationNames.emplace_back();
    } else if (kind == 1) {
        mask.Operations.push_back({x, y, value});
        mask.OperationNames.push_back(name);
    }
}

void FillScreenMask(int32_t value) {
    if (!Game_ScreenMask.MaskScreenCreated) {
        Gfx_CreateMaskScreen();
        Game_ScreenMask.MaskScreenCreated = 1;
        RecordMaskOperation(-1, 0, 0, 0, std::string());
    }
    Gfx_FillMask(value);
    RecordMaskOperation(-1, 0, 0, value, std::string());
}
