/*
 * Runs the message window once per frame and draws it. UpdateMessageWindow counts down the start
 * delay, advances the reveal, and holds at key waits. When the text is fully shown, a key press or
 * auto close calls CloseMessageWindow, which clears the pending message and runtime flags and
 * releases the owner. When the window is closed and Game_RuntimeState holds pending text,
 * openMessage sets the speed and runs a layout walk before the text is positioned.
 * DrawMessageWindow draws the cursor first and the text over it.
 */
#include "screen/message_window.h"

#include <algorithm>
#include <cmath>

#include "base/engine_state.h"
#include "data/game_basic_data.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "screen/message_renderer.h"
#include "screen/screen_shell_links.h"
#include "screen/window_owner.h"
#include "screen/window_skin.h"
#include "state/game_runtime_state.h"
#include "state/graphic_cache.h"
#include "state/system_state.h"

namespace {

// Decide, cancel, or the left mouse button when the game lets the mouse act on the windows.
bool messageKeyPressed(const WindowInputRecord& in) {
    return in.decideNew || in.cancelNew || (SystemState.MessageMouseInput == 1 && in.mouseLeftNew);
}

void openMessage(Game_MessageWindow& window) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    window.Open = 1;
    rs.WindowActive = 1;
    window.Text.RevealSpeed = window.Text.BaseSpeed = SystemState.MessageSpeed;
    // Clearing the laid-out copy forces a new layout even when the new message equals the last
    // one.
    window.Text.LaidOutText.clear();
    window.Text.SourceText = rs.PendingMessageText;
    // Data of version 315 and later takes the delay given with the message; older data uses the
    // system delay.
    window.StartDelay =
        LoadedBasicData.DataVersion >= 315 ? rs.PendingMessageDelay : SystemState.MessageStartDelay;
    // A layout walk with drawing off fills the line lists before the first drawn frame.
    DrawMessageText(window.Text, false);
    LayoutMessageWindow(window);
}

void drawKeyWaitCursor(const Game_MessageWindow& window) {
    const SystemStateRecord& ss = SystemState;
    if (SoftModeFlag != 0)
        Gfx_SetBlendMode(1, 254);
    else
        Gfx_SetBlendMode(0, 255);
    const int32_t frames = std::max(1, window.CursorFrames);
    const int32_t frameHeight = window.CursorHeight / frames;
    // Each cursor frame lasts 5 updates; with 4 frames the counter runs 0 to 19 and the frame 0 to
    // 3.
    const int32_t frame = std::clamp(window.CursorCounter / 5, 0, frames - 1);
    const int32_t x = ss.KeyCursorX - window.CursorWidth / 2;
    // For a width of 15 the image spans KeyCursorX − 7 to KeyCursorX + 8, so odd widths lose no
    // pixel.
    const int32_t right = (ss.KeyCursorX + window.CursorWidth - window.CursorWidth / 2) * PixelScale;
    int32_t y, stretchedTop, stretchedBottom;
    // Window y of −1 means the default placement, which puts the cursor at 14.2/15 of the screen
    // height.
    if (ss.MessageWindowY == -1) {
        y = static_cast<int32_t>(ScreenHeight * 14.2 / 15);
        stretchedTop = y;
        stretchedBottom = (frameHeight + static_cast<int32_t>(TileSize * 14.2)) * PixelScale;
    } else {
        // The cursor's y is kept between 0 and 14.5/15 of the screen height.
        y = std::clamp(ss.MessageWindowY + ss.KeyCursorYOffset, 0,
                       static_cast<int32_t>(ScreenHeight * 14.5 / 15));
        stretchedTop = y * PixelScale;
        stretchedBottom = stretchedTop + window.CursorHeight * PixelScale / frames;
    }
    // At pixel scale 1 the frame is drawn straight from the sheet; otherwise a piece is cut,
    // stretched and deleted within this frame.
    if (PixelScale == 1) {
        Gfx_DrawImageRect(x, y, 0, frame * frameHeight, window.CursorWidth, frameHeight, window.CursorImage,
                          1);
        return;
    }
    const KitHandle piece =
        Img_DeriveImage(0, frame * frameHeight, window.CursorWidth, frameHeight, window.CursorImage);
    Gfx_DrawImageStretched(x * PixelScale, stretchedTop, right, stretchedBottom, piece, 1);
    Sys_DeleteHandle(piece);
}

}  // namespace

void LoadKeyWaitCursor(Game_MessageWindow& window) {
    // The old cursor handle is released before the window state is reset and the cursor reloaded.
    Sys_DeleteHandle(window.CursorImage);
    window.CursorImage = -1;
    window.Open = window.CursorVisible = 0;
    window.LaidOut = window.StartDelay = window.CursorCounter = 0;
    const WindowImageEntry entry = ReadWindowImage(0);
    window.CursorFrames = entry.frames;
    window.CursorImage = LoadDividedGraphic(1, 1, nullptr, false, entry.file);
    window.CursorLoaded = window.CursorImage != -1;
    window.CursorWidth = window.CursorHeight = 0;
    if (window.CursorLoaded) Img_GetSize(window.CursorImage, &window.CursorWidth, &window.CursorHeight);
    // Marks the colour table so the next colour load rereads database type 12.
    window.Text.ColourTableDirty = 1;
}

void CloseMessageWindow(Game_MessageWindow& window) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    window.CursorVisible = 0;
    window.Text.SourceText.clear();
    window.Open = 0;
    // The owner is released before MessageOwner is cleared below.
    ReleaseMessageOwner();
    rs.CloseMessageRequest = 0;
    rs.PendingMessageText.clear();
    rs.MessageWaitKind = -1;
    rs.MessageOwner = nullptr;
    rs.WindowActive = 0;
    rs.MessageWithChoice = rs.CloseMessageAfterChoice = 0;
}

void LayoutMessageWindow(Game_MessageWindow& window) {
    const SystemStateRecord& ss = SystemState;
    // The default x is one twentieth of half the screen width: 16 pixels for a width of 640.
    const int32_t x = ss.MessageWindowX == -1 ? (ScreenWidth / 2) / 20 : ss.MessageWindowX * PixelScale;
    const int32_t y = ss.MessageWindowY == -1 ? static_cast<int32_t>(ScreenHeight * 9.5 / 15)
                                              : ss.MessageWindowY * PixelScale;
    window.Text.OriginX = static_cast<float>(x);
    window.Text.OriginY = static_cast<float>(y);
    window.LaidOut = 1;
}

void UpdateMessageWindow(Game_MessageWindow& window) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    const WindowInputRecord input = ScreenShellLinks.readWindowInput();
    // Cleared every frame and set again only on a frame where the whole text is shown.
    rs.MessageFullyShown = 0;
    rs.MessageOpen = window.Open ? 1 : 0;
    window.CursorCounter = (window.CursorCounter + 1) % (std::max(1, window.CursorFrames) * 5);
    // During the start delay nothing is revealed; on its last frame the window is positioned
    // again.
    if (window.StartDelay > 0) {
        window.StartDelay -= 1;
        if (window.StartDelay == 0) LayoutMessageWindow(window);
        return;
    }
    AdvanceMessageReveal(window.Text);
    if (window.Open) {
        // A close request is ignored while the message comes with a choice.
        if (!rs.MessageWithChoice && rs.CloseMessageRequest) {
            CloseMessageWindow(window);
            return;
        }
        // Returning here means the press that ends a key wait cannot also close the window.
        if (window.Text.KeyWaitActive) {
            window.CursorVisible = 1;
            if (messageKeyPressed(input)) window.Text.KeyWaitActive = 0;
            return;
        }
        if (!MessageTextShown(window.Text)) return;
        rs.MessageFullyShown = 1;
        window.CursorVisible = 1;
        if (!rs.MessageWithChoice) {
            if (messageKeyPressed(input) || window.Text.AutoClose) CloseMessageWindow(window);
        } else {
            window.CursorVisible = 0;
            if (rs.CloseMessageAfterChoice) CloseMessageWindow(window);
        }
        return;
    }
    if (!rs.PendingMessageText.empty()) {
        openMessage(window);
    } else if (window.LaidOut) {
        window.LaidOut = 0;
        rs.WindowActive = 0;
    }
}

void DrawMessageWindow(Game_MessageWindow& window) {
    if (window.CursorLoaded && window.CursorVisible && window.CursorImage != -1) drawKeyWaitCursor(window);
    // The text is not drawn until the start delay has run out.
    if (window.StartDelay <= 0) {
        Gfx_SetBlendMode(0, 255);
        DrawMessageText(window.Text, true);
    }
}
