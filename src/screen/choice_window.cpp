/*
 * Runs the choice window frame by frame over the shared Game_RuntimeState and SystemState records.
 * UpdateChoiceWindow reads the window input and advances the blink and cursor counters. It then
 * waits while the message flags disagree or an open delay runs. When PendingChoiceText appears it
 * opens the window: openChoices lays out and sizes the text, and placeWindow positions it. While
 * the window is open, input goes to handleInput. Every close passes through CloseChoiceWindow,
 * which takes Cursor as the result. The frame and line rectangles use padding values from data
 * version 230 on and tile-size tables for earlier data.
 */
#include "screen/choice_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/engine_state.h"
#include "data/game_basic_data.h"
#include "platform/graphics/gfx.h"
#include "screen/message_renderer.h"
#include "screen/screen_shell_links.h"
#include "screen/window_owner.h"
#include "sound/sound_manager.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"

namespace {

int32_t dataVersion() {
    return LoadedBasicData.DataVersion;
}

// Lines of the last layout, the ones that both their top and height belong to.
int32_t laidOutLines(const Game_ChoiceWindow& window) {
    // Taking the smaller size keeps every index below it valid in both LineTops and LineHeights,
    // even if the two vectors differ in length.
    return static_cast<int32_t>(std::min(window.Text.LineTops.size(), window.Text.LineHeights.size()));
}

// The choices the cursor moves among: the command's count, but never more
// than the lines the text laid out.
int32_t choiceSpan(const Game_ChoiceWindow& window) {
    // With ChoiceCount 4 and three laid-out lines the span is 3; a negative count gives 0.
    return std::max(0, std::min(Game_RuntimeState.ChoiceCount, laidOutLines(window)));
}

bool choiceEnabled(const Game_ChoiceWindow& window, int32_t choice) {
    // A zero line height marks a disabled choice; indexes outside the layout also count as
    // disabled.
    return choice >= 0 && choice < laidOutLines(window) &&
           window.Text.LineHeights[static_cast<size_t>(choice)] != 0;
}

// Steps the cursor by delta (1 or -1) while it stands on a disabled choice,
// at most ChoiceCount steps.
void skipDisabled(Game_ChoiceWindow& window, int32_t delta) {
    const int32_t span = choiceSpan(window);
    if (span <= 0) return;
    // The step bound keeps an all-disabled list from looping forever; the double modulo wraps
    // negatives, so cursor 0 with delta -1 and span 3 gives ((-1 % 3) + 3) % 3 = 2.
    for (int32_t step = 0; step < Game_RuntimeState.ChoiceCount && !choiceEnabled(window, window.Cursor);
         ++step)
        window.Cursor = ((window.Cursor + delta) % span + span) % span;
}

void moveCursor(Game_ChoiceWindow& window, int32_t delta) {
    const int32_t span = choiceSpan(window);
    if (span > 0) {
        window.Cursor = ((window.Cursor + delta) % span + span) % span;
        skipDisabled(window, delta);
    }
    // The cursor sound plays even when there is nothing to move over.
    PlaySystemSe(SystemState.ChoiceCursorSe);
}

void openChoices(Game_ChoiceWindow& window) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    SystemStateRecord& ss = SystemState;
    // The start cursor serves one opening only; it is reset so the next choice starts at 0 unless
    // set again.
    window.Cursor = ss.ChoiceStartCursor;
    ss.ChoiceStartCursor = 0;
    if (rs.MessageWithChoice) window.OpenDelay = ss.MessageStartDelay;
    if (!rs.PendingChoiceText.empty()) {
        window.Text.SourceText = rs.PendingChoiceText;
        window.Text.LaidOutText.clear();
    }
    // StartRevealed is raised only for this layout call, which fills LineTops, LineHeights and
    // LineWidths for the sizing below.
    window.Text.StartRevealed = 1;
    DrawMessageText(window.Text, false);
    window.Text.StartRevealed = 0;
    const int32_t lines = laidOutLines(window);
    // With no laid-out lines the window closes at once, with the cancel index as its result, and
    // publishes that result.
    if (lines == 0) {
        window.Cursor = rs.ChoiceCancelIndex;
        CloseChoiceWindow(window);
        rs.ChoiceCursor = window.Cursor;
        return;
    }
    // The start cursor may lie past the choices, so it is clamped into 0..span-1 and then moved
    // forward off a disabled line.
    window.Cursor = std::clamp(window.Cursor, 0, std::max(0, choiceSpan(window) - 1));
    skipDisabled(window, 1);
    const MessageText& text = window.Text;
    window.Width = 0;
    for (int32_t width : text.LineWidths)
        window.Width = std::max(window.Width, width);
    const size_t last = static_cast<size_t>(lines) - 1;
    window.Height = text.LineHeights[last] + text.LineTops[last];
    // Data before version 230 adds 26 to both the width and the height.
    if (dataVersion() < 230) {
        window.Width += 26;
        window.Height += 26;
    }
}

void placeWindow(Game_ChoiceWindow& window) {
    const SystemStateRecord& ss = SystemState;
    // A ChoiceX or ChoiceY of -1 centres the window: with TileSize 32 the centre x is 320, so a
    // 200-wide window gets X 220; the centre y is 170 divided by PixelScale.
    window.X = (ss.ChoiceX == -1 ? TileSize * 10 : ss.ChoiceX) - window.Width / 2;
    window.Y = ss.ChoiceY == -1 ? 170 / std::max(1, PixelScale) - window.Height / 2 : ss.ChoiceY;
    // The text origin is in screen pixels, so game coordinates are multiplied by PixelScale; older
    // data insets the text by four tenths of a tile plus 2, which is 14 with TileSize 32.
    if (dataVersion() >= 230) {
        window.Text.OriginX = static_cast<float>(window.X * PixelScale);
        window.Text.OriginY = static_cast<float>((ss.ChoicePaddingY + window.Y) * PixelScale);
    } else {
        const int32_t inset = (4 * TileSize) / 10 + 2;
        window.Text.OriginX = static_cast<float>((window.X + inset) * PixelScale);
        window.Text.OriginY = static_cast<float>((window.Y + inset) * PixelScale);
    }
}

void closeWith(Game_ChoiceWindow& window, int32_t cursor, int32_t sound) {
    // Cursor is set before closing because CloseChoiceWindow passes Cursor + 2 to
    // ReleaseChoiceOwner.
    window.Cursor = cursor;
    CloseChoiceWindow(window);
    PlaySystemSe(sound);
}

bool strictlyInside(const ChoiceRect& r, int32_t x, int32_t y) {
    // Edges are excluded, so the all-zero rectangle that ChoiceLineRect returns for a missing line
    // never contains the pointer.
    return x > r.left && x < r.right && y > r.top && y < r.bottom;
}

void handleInput(Game_ChoiceWindow& window, const WindowInputRecord& in) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    const SystemStateRecord& ss = SystemState;
    // A vertical value of 8 moves the cursor up and 2 moves it down; the wrap in moveCursor
    // carries it round the ends.
    if (in.vertical == 8)
        moveCursor(window, -1);
    else if (in.vertical == 2)
        moveCursor(window, 1);
    if (in.decideNew) closeWith(window, window.Cursor, ss.ChoiceDecideSe);
    if (in.cancelNew && rs.ChoiceCancelIndex != -1)
        closeWith(window, rs.ChoiceCancelIndex, ss.ChoiceCancelSe);
    // Bits 1 and 2 of ChoiceSpecialKeys let left and right close the window, with results 98 and
    // 99 and the cancel sound.
    if ((rs.ChoiceSpecialKeys & 1) && in.leftNew) closeWith(window, 98, ss.ChoiceCancelSe);
    if ((rs.ChoiceSpecialKeys & 2) && in.rightNew) closeWith(window, 99, ss.ChoiceCancelSe);
    if (ss.MessageMouseInput == 1) {
        // Hovering selects the first enabled line whose rectangle holds the pointer; a left click
        // then decides that line, and a right click cancels when a cancel index exists.
        const int32_t lines = std::min(rs.ChoiceCount, laidOutLines(window));
        for (int32_t i = 0; i < lines; ++i)
            if (choiceEnabled(window, i) && strictlyInside(ChoiceLineRect(window, i), in.mouseX, in.mouseY)) {
                window.Cursor = i;
                break;
            }
        if (in.mouseLeftNew) closeWith(window, window.Cursor, ss.ChoiceDecideSe);
        if (in.mouseRightNew && rs.ChoiceCancelIndex != -1)
            closeWith(window, rs.ChoiceCancelIndex, ss.ChoiceCancelSe);
    }
    rs.ChoiceCursor = window.Cursor;
}

}  // namespace

void LoadWindowSkin(Game_ChoiceWindow& window) {
    LoadWindowSkin(window.Skin);
    // The colours may have changed with the databases, as for the message window.
    window.Text.ColourTableDirty = 1;
}

void CloseChoiceWindow(Game_ChoiceWindow& window) {
    // Clearing both texts keeps the next frame from opening the window again; alpha and CloseTimer
    // go to 0, so no fading frame remains, and CloseMessageAfterChoice follows MessageWithChoice.
    RuntimeStateRecord& rs = Game_RuntimeState;
    window.Text.SourceText.clear();
    window.Open = 0;
    window.Visible = 0;
    ReleaseChoiceOwner(window.Cursor + 2);
    rs.PendingChoiceText.clear();
    rs.ChoiceResultSlot = -1;
    rs.ChoiceOwner = nullptr;
    rs.WindowActive = 0;
    rs.ChoiceForceClose = 0;
    rs.CloseMessageRequest = 0;
    window.CloseTimer = 0;
    window.Alpha = 0;
    rs.CloseMessageAfterChoice = rs.MessageWithChoice ? 1 : 0;
}

void UpdateChoiceWindow(Game_ChoiceWindow& window) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    const WindowInputRecord input = ScreenShellLinks.readWindowInput();
    // BlinkCounter runs through 0..138 in steps of 3, so CursorAlpha swings between 255 at the
    // ends and 185 at 70.
    window.BlinkCounter = (window.BlinkCounter + 3) % 140;
    window.CursorAlpha = std::abs(window.BlinkCounter - 70) + 185;
    window.CloseTimer -= 1;
    // Each cursor animation frame lasts five updates; a skin with no frames still gets a modulus
    // of 5.
    window.CursorCounter = (window.CursorCounter + 1) % (std::max(1, window.Skin.CursorFrames) * 5);
    // While MessageWithChoice and MessageFullyShown differ, no choice is reported and nothing else
    // advances.
    if (rs.MessageWithChoice != rs.MessageFullyShown) {
        rs.ChoiceCursor = -1;
        return;
    }
    if (window.OpenDelay > 0) {
        // A fully opaque window counts its delay down three times as fast.
        window.OpenDelay -= window.Alpha == 255 ? 3 : 1;
        return;
    }
    AdvanceMessageReveal(window.Text);
    // Fading in adds 64 per frame, so 0 reaches 255 in four frames (64, 128, 192, then 255 after
    // the clamp); otherwise, once CloseTimer has run out, alpha falls by 60 per frame.
    if (window.Visible && window.FadeIn)
        window.Alpha = std::min(255, window.Alpha + 64);
    else if (window.CloseTimer <= 0)
        window.Alpha = std::max(0, window.Alpha - 60);
    if (window.Open) {
        if (!MessageTextShown(window.Text)) return;
        if (rs.ChoiceForceClose) {
            // A forced close gives 100 when bit 4 of ChoiceSpecialKeys is set, and the current
            // cursor otherwise.
            if (rs.ChoiceSpecialKeys & 4) window.Cursor = 100;
            CloseChoiceWindow(window);
            return;
        }
        handleInput(window, input);
        return;
    }
    if (!rs.PendingChoiceText.empty()) {
        window.Open = 1;
        rs.WindowActive = 1;
        // The delay of 4 holds unless openChoices replaces it with MessageStartDelay for a choice
        // shown with a message.
        window.OpenDelay = 4;
        window.Visible = 1;
        openChoices(window);
        window.FadeIn = SystemState.ChoiceFadeMode == 0 ? 0 : 1;
        if (SystemState.ChoiceFadeMode == 0) window.Alpha = 0;
        placeWindow(window);
        return;
    }
    if (window.Visible) {
        window.Visible = 0;
        rs.WindowActive = 0;
    }
    rs.ChoiceCursor = -1;
}

ChoiceRect ChoiceFrameRect(const Game_ChoiceWindow& window) {
    const SystemStateRecord& ss = SystemState;
    // From version 230 on, the frame reaches ChoicePaddingX beyond each side and twice
    // ChoicePaddingY below the text.
    if (dataVersion() >= 230)
        return {window.X - ss.ChoicePaddingX, window.Y, window.X + ss.ChoicePaddingX + window.Width,
                window.Y + 2 * ss.ChoicePaddingY + window.Height};
    // Older data picks offsets by tile size (48, 40, 32, other): with TileSize 40 the right edge
    // gets +13 and the bottom gets +8, or +2 for data before version 228.
    const int32_t k = TileSize == 48 ? 3 : TileSize == 40 ? 2 : TileSize == 32 ? 1 : 0;
    static const int32_t right[4] = {-8, 3, 13, 16};
    static const int32_t bottomNew[4] = {-10, 2, 8, 12};
    static const int32_t bottomOld[4] = {-10, 2, 2, 12};
    const int32_t bottom = (dataVersion() >= 228 ? bottomNew : bottomOld)[k];
    return {window.X - (k == 0 ? 1 : 0), window.Y, window.X + window.Width + right[k],
            window.Y + window.Height + bottom};
}

ChoiceRect ChoiceLineRect(const Game_ChoiceWindow& window, int32_t line) {
    if (line < 0 || line >= laidOutLines(window)) return {};
    const SystemStateRecord& ss = SystemState;
    const int32_t top = window.Y + window.Text.LineTops[static_cast<size_t>(line)];
    const int32_t height = window.Text.LineHeights[static_cast<size_t>(line)];
    const int32_t scale = std::max(1, PixelScale);
    if (dataVersion() >= 230) {
        // With PixelScale 2 the line reaches min(ChoicePaddingX, 4) / 2 sideways and 3 / 2 = 1 up
        // and down.
        const int32_t p = std::min(ss.ChoicePaddingX, 4) / scale;
        const int32_t t = 3 / scale;
        return {window.X - p, top + ss.ChoicePaddingY - t, window.X + p + window.Width,
                top + height + ss.ChoicePaddingY + t};
    }
    const int32_t k = TileSize == 48 ? 3 : TileSize == 40 ? 2 : TileSize == 32 ? 1 : 0;
    static const int32_t leftShift[4] = {-3, -8, -8, -13};
    static const int32_t rightShift[4] = {-9, 3, 13, 21};
    // With TileSize 32, q4 is 12 and q2 is 6, so the line starts 6 + 12 - 8 = 10 right of X and 12
    // below its top.
    const int32_t q4 = (4 * TileSize) / 10;
    const int32_t q2 = (2 * TileSize) / 10;
    return {window.X + q2 + q4 + leftShift[k], top + q4 + (k == 0 ? 1 : 0),
            window.X + window.Width - q4 + rightShift[k], top + height + q4 + 3};
}

void DrawChoiceWindow(Game_ChoiceWindow& window) {
    if (!window.Visible) return;
    const Game_WindowSkin& skin = window.Skin;
    if (window.Alpha > 0 && skin.WindowLoaded) {
        if (window.Alpha == 255)
            Gfx_SetBlendMode(0, 255);
        else
            Gfx_SetBlendMode(1, window.Alpha);
        const ChoiceRect r = ChoiceFrameRect(window);
        DrawNineSlice(skin.WindowPieces, 1, skin.WindowPieceWidth, skin.WindowPieceHeight, r.left, r.top,
                      r.right, r.bottom);
    }
    if ((window.FadeIn == 0 || window.Alpha == 255) && window.Cursor >= 0 &&
        window.Cursor < laidOutLines(window) && skin.CursorLoaded) {
        Gfx_SetBlendMode(SystemState.ChoiceCursorBlend + 1, window.CursorAlpha);
        // Each cursor frame takes nine skin pieces, starting at piece 1; CursorCounter / 5 picks
        // the frame, clamped to the frames the skin has.
        const int32_t frame = std::clamp(window.CursorCounter / 5, 0, std::max(1, skin.CursorFrames) - 1);
        const ChoiceRect r = ChoiceLineRect(window, window.Cursor);
        DrawNineSlice(skin.CursorPieces, 9 * static_cast<size_t>(frame) + 1, skin.CursorPieceWidth,
                      skin.CursorPieceHeight, r.left, r.top, r.right, r.bottom);
    }
    // The blend mode is reset before the text is drawn, and the text stays hidden until the open
    // delay has run out.
    Gfx_SetBlendMode(0, 255);
    if (window.OpenDelay <= 0) DrawMessageText(window.Text, true);
}
