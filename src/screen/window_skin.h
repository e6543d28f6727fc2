// The images of the choice window: the window skin and the choice cursor,
// each cut into 3 x 3 pieces (the cursor into 3 x 3 per animation frame) and
// drawn as nine slices: corners at their own size, edges and centre stretched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/sys.h"

struct Game_WindowSkin {
    // The whole image, then the pieces row by row: top-left, top, top-right,
    // left, centre, right, bottom-left, bottom, bottom-right.
    std::vector<KitHandle> WindowPieces;
    // The whole image, then nine pieces per frame: frame f uses entries 9f + 1 to 9f + 9.
    std::vector<KitHandle> CursorPieces;
    int32_t WindowPieceWidth = 0;
    int32_t WindowPieceHeight = 0;
    int32_t CursorPieceWidth = 0;
    int32_t CursorPieceHeight = 0;
    int32_t CursorFrames = 1;
    KitHandle CursorImage = -1;
    uint8_t WindowLoaded = 0;
    uint8_t CursorLoaded = 0;
};

// An entry of the window images, system database type 10: data 0 the
// key-wait cursor, 1 the window skin, 2 the choice cursor. An entry or field
// the database does not have reads as no file and one frame, without a
// database error.
struct WindowImageEntry {
    std::string file;
    int32_t frames = 1;          // vertical frames, 1 to kMaxCursorFrames
    bool tooManyFrames = false;  // the data asked for more than the ceiling
};
WindowImageEntry ReadWindowImage(int32_t data);

// Loads the skin (system database type 10, data 1) and the choice cursor (data 2).
void LoadWindowSkin(Game_WindowSkin& skin);
void ReleaseWindowSkin(Game_WindowSkin& skin);
// Draws pieces first to first + 8 into the rectangle (left, top)-(right,
// bottom) given in game pixels; every coordinate and the piece size are
// multiplied by PixelScale. Pieces that would get no room are left out.
void DrawNineSlice(const std::vector<KitHandle>& pieces, size_t first, int32_t pieceWidth,
                   int32_t pieceHeight, int32_t left, int32_t top, int32_t right, int32_t bottom);
