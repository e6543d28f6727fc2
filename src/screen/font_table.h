// The message renderer's font handles, made on demand, one per face slot,
// outline width, kind and pixel size, and the choice of the game's faces.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/sys.h"

constexpr int32_t kFontFaceSlots = 5;
constexpr int32_t kFontOutlineWidths = 10;
constexpr size_t kFontHandleListStart = 200;

struct FontTableRecord {
    // [face slot][outline width][kind 0 plain, 1 anti-aliased][pixel size]; 0 = not made.
    std::array<std::array<std::array<std::vector<KitHandle>, 2>, kFontOutlineWidths>, kFontFaceSlots> Handles;
    int32_t ConfiguredPlainType = 34;    // platform type for outline width 0 in the configured kind
    int32_t ConfiguredOutlineType = 35;  // and for outline widths 1 to 9
    int32_t CreatedCount = 0;            // handles made since the last clear
    std::array<int32_t, 4> CharSets{7, 7, 7, 7};
    int32_t ConfiguredKind = 1;  // the kind every text walk starts with: 0 plain, 1 anti-aliased
    std::string DefaultFace;
    std::array<std::string, 4> FaceNames;

    FontTableRecord();
};

extern FontTableRecord FontTable;
// 100, or 200 when the game's font mode draws fonts at half size scaled up twice.
extern int32_t TextScalePercent;

// Makes sure the handle for these values exists; mode 0 plain, 1
// anti-aliased, any other the configured kind. Pixel sizes outside 1..512,
// which the platform cannot make, are brought into that range.
void GetFontHandle(int32_t face, int32_t pixelSize, int32_t thickness, int32_t outlineWidth, int32_t mode);
// The handle GetFontHandle made for these values (0 when none was made).
KitHandle FontHandleAt(int32_t face, int32_t outlineWidth, int32_t kind, int32_t pixelSize);
// The kind GetFontHandle files a mode under.
int32_t FontKindOfMode(int32_t mode);
// Deletes every font handle of the platform; fonts are made again on next use.
void ClearFontTable();
// Changes face slot 0..3, or with slot 4 the current default face, as a
// loaded save asks for.
bool SetFontFace(int32_t slot, const std::string& name);
// Chooses the game's faces by its code page and its font mode.
void SelectDefaultFonts();
