/*
 * Reads the window and cursor images from system database type 10 and cuts them into nine-slice
 * pieces. LoadWindowSkin first calls ReleaseWindowSkin to delete the old handles, then loads the
 * skin as 3 x 3 pieces and the cursor as 3 across by 3 per frame down. It records the piece sizes
 * that DrawNineSlice needs to place corners and edges.
 */
#include "screen/window_skin.h"

#include <algorithm>

#include "base/engine_state.h"
#include "base/error_report.h"
#include "base/size_limits.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "state/graphic_cache.h"
#include "texts/localized_text.h"
#include "variables/database.h"

WindowImageEntry ReadWindowImage(int32_t data) {
    WindowImageEntry entry;
    // A data number beyond the database's count returns the default entry; field 0 is read only
    // when it is of kind 2 and field 1 only when it is of kind 1.
    if (data >= SystemDb.DataCount(10)) return entry;
    const int32_t fields = SystemDb.FieldCount(10);
    if (fields > 0 && SystemDb.FieldKind(10, 0) == 2) entry.file = SystemDb.GetString(10, data, 0);
    if (fields > 1 && SystemDb.FieldKind(10, 1) == 1) {
        const int32_t frames = SystemDb.GetNumber(10, data, 1);
        entry.tooManyFrames = frames > kMaxCursorFrames;
        // Zero or a negative count gives 1 frame; tooManyFrames keeps that the data asked for more
        // than the ceiling before it was clamped.
        entry.frames = std::clamp(frames, 1, kMaxCursorFrames);
    }
    return entry;
}

void ReleaseWindowSkin(Game_WindowSkin& skin) {
    if (skin.CursorLoaded) {
        Sys_DeleteHandle(skin.CursorImage);
        skin.CursorLoaded = 0;
    }
    for (KitHandle handle : skin.WindowPieces)
        Sys_DeleteHandle(handle);
    for (KitHandle handle : skin.CursorPieces)
        Sys_DeleteHandle(handle);
    skin.WindowPieces.clear();
    skin.CursorPieces.clear();
    skin.CursorImage = -1;
}

void LoadWindowSkin(Game_WindowSkin& skin) {
    ReleaseWindowSkin(skin);
    const std::string windowName = ReadWindowImage(1).file;
    const WindowImageEntry cursorEntry = ReadWindowImage(2);
    const std::string& cursorName = cursorEntry.file;
    skin.CursorFrames = cursorEntry.frames;

    const KitHandle window = LoadDividedGraphic(3, 3, &skin.WindowPieces, false, windowName);
    int32_t width = 0, height = 0;
    if (window == -1) {
        skin.WindowLoaded = 0;
        skin.WindowPieceWidth = skin.WindowPieceHeight = 0;
    } else {
        skin.WindowLoaded = 1;
        Img_GetSize(window, &width, &height);
        // Each piece is a third of the image: a 100 x 60 skin gives 33 x 20 pieces.
        skin.WindowPieceWidth = width / 3;
        skin.WindowPieceHeight = height / 3;
    }

    const KitHandle cursor =
        LoadDividedGraphic(3, 3 * skin.CursorFrames, &skin.CursorPieces, false, cursorName);
    skin.CursorImage = cursor;
    if (cursor == -1) {
        skin.CursorLoaded = 0;
        skin.CursorPieceWidth = skin.CursorPieceHeight = 0;
        return;
    }
    skin.CursorLoaded = 1;
    Img_GetSize(cursor, &width, &height);
    skin.CursorPieceWidth = width / 3;
    // A 96 x 288 cursor with 4 frames gives 32 x 24 pieces; an image shorter than 3 x frames
    // pixels gives height 0, which the error below reports.
    skin.CursorPieceHeight = height / (3 * skin.CursorFrames);
    if (skin.CursorPieceHeight == 0 || cursorEntry.tooManyFrames)
        ReportError(true, LocalizedText("システムデータベース タイプ10「ウィンドウ画像」、データ2の"),
                    LocalizedText("選択肢カーソル指定の「縦分割数」が[画像サイズ/3]を超えています！"),
                    LocalizedText(
                        "「縦分割数」を減らしてください。一部環境でゲームが強制終了する可能性があります。"));
}

void DrawNineSlice(const std::vector<KitHandle>& pieces, size_t first, int32_t pieceWidth,
                   int32_t pieceHeight, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Fewer than nine pieces from first draws nothing.
    if (pieces.size() < first + 9) return;
    // Corners and edges keep the piece size at the outer lines; the middle column and row take
    // what is left between.
    const int32_t xs[4] = {left, left + pieceWidth, right - pieceWidth, right};
    const int32_t ys[4] = {top, top + pieceHeight, bottom - pieceHeight, bottom};
    const int32_t scale = std::max(1, PixelScale);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const int32_t x1 = xs[column], x2 = xs[column + 1];
            const int32_t y1 = ys[row], y2 = ys[row + 1];
            // When the rectangle is narrower than two pieces the middle is skipped: left 0, right
            // 40 and piece width 24 give columns starting at 0, 24 and 16, so the middle column,
            // from 24 to 16, is left out.
            if (x2 <= x1 || y2 <= y1) continue;
            // The scale is at least 1, so a PixelScale of 0 or less draws at game size.
            Gfx_DrawImageStretched(x1 * scale, y1 * scale, x2 * scale, y2 * scale,
                                   pieces[first + static_cast<size_t>(row * 3 + column)], 1);
        }
}
