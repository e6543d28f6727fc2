// The screen mask: a screen-sized mask that pictures, characters and the map
// tiles can be drawn through. The platform loses it on a graphics-device
// reset, so every change is recorded for replay.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/system/sys.h"

struct MaskOperation {
    int32_t x = 0;  // -9999 for a fill
    int32_t y = 0;
    int32_t value = 0;  // the fill value, or the stamp mode of an image
};

struct ScreenMaskRecord {
    int32_t MaskScreenCreated = 0;  // 1 while the screen-sized mask exists
    std::map<std::string, KitHandle> LoadedMasks;
    std::vector<MaskOperation> Operations;
    std::vector<std::string> OperationNames;  // parallel to Operations; empty for a fill
    int32_t Recording = 1;                    // 0 only while the mask is rebuilt after a reset

    // Asks the platform to drop the mask screen and every mask image; before
    // the platform starts that does nothing.
    ScreenMaskRecord();
};

extern ScreenMaskRecord Game_ScreenMask;

// Kind -1 records a fill (which replaces everything recorded before it), kind
// 1 an image stamp; other kinds record nothing. Nothing is recorded while
// Recording is 0.
void RecordMaskOperation(int32_t kind, int32_t x, int32_t y, int32_t value, const std::string& name);
// Fills the whole mask with 0 (open) or 1 (closed), making the mask screen first.
void FillScreenMask(int32_t value);
// Stamps the mask image of a file (loaded once) at (x, y) in game pixels, or
// centred on it: mode 0 opens where the image is black, mode 1 closes where
// it is white; other modes do nothing.
void DrawMaskImage(int32_t x, int32_t y, int32_t mode, int32_t centred, const std::string& name);
// Deletes the mask images and opens the whole mask.
void ClearScreenMask();
// 1 draws through the mask, 0 or -1 not; only while the mask screen exists.
void SetMaskUse(int32_t mode);
// After a graphics-device reset: makes the mask screen again and replays the
// recorded operations.
void RebuildScreenMask();
