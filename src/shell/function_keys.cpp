/*
 * Acts on the keys read by the last PollInput, each gated by its own flag: a HotkeyPermission
 * entry of the basic data, TestPlay, or an engine setting. F4 and F11 move the window between
 * integer scales, a maximised window and the windowed mode, reading WindowModeFlag and
 * WindowMaximized to pick the step. F12 and the test-play F11 reload do not rebuild the scene
 * themselves; they set SceneIndex or RebuildSceneFlag for the next frame to act on. A screenshot
 * holds the engine in its own input loop until the notice is dismissed, hands F11 and F12 back to
 * HandleHotkeys, and ends the game when the window closes.
 */
#include "shell/function_keys.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "data/game_basic_data.h"
#include "download/game_download.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/input/inp.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "screen/font_table.h"
#include "screen/pictures/picture_list.h"
#include "screen/text_icons.h"
#include "shell/clipboard.h"
#include "shell/data_reload.h"
#include "shell/debug_window.h"
#include "shell/engine_globals.h"
#include "shell/engine_trace.h"
#include "shell/game_ini.h"
#include "shell/graphics_restore.h"
#include "shell/input_state.h"
#include "shell/main_window_hook.h"
#include "shell/picture_list_view.h"
#include "shell/shown_text_clipboard.h"
#include "shell/variable_list.h"
#include "shell/window_state.h"
#include "state/frame_skip.h"
#include "state/game_runtime_state.h"
#include "state/graphic_cache.h"
#include "state/system_state.h"
#include "texts/localized_text.h"

namespace {

// Entries used: 0 F4, 1 F5, 2 F8, 3 F11 outside test play, 4 F12, 5 screenshots.
bool allowed(int index) {
    return LoadedBasicData.HotkeyPermission[index].Get() != 0;
}

// Only a window whose top is above the screen is moved, to y 0; the left edge is kept.
void keepWindowTopOnScreen() {
    int left = 0, top = 0;
    Win_GetWindowTopLeft(&left, &top);
    if (top < 0) Win_MoveWindowTo(left, 0);
}

// Outside the windowed mode F4 only sets scale 1. In a window it steps: a maximised window goes to
// scale 1, or 0.5 when the maximised client area is larger than the screen in neither direction; a
// restored window goes one scale up if the area holds it, else maximises. For a 640 × 480 screen
// in a 1920 × 1040 area, scale 1 goes to 2, and 2 maximises since 480 × 3.01 exceeds 1040.
void nextWindowSize() {
    if (WindowModeFlag != 1) {
        Win_SetWindowScale(1.0, -1.0);
        keepWindowTopOnScreen();
        ClipMouseCursor(-1);
        return;
    }
    double cx = 0, cy = 0;
    MaximisedClientSize(&cx, &cy);
    // The 0.01 bias makes a scale stored as 1.999... count as 2.
    const int32_t s = static_cast<int32_t>(Win_GetWindowScale() + 0.01);
    double scale = 0.0;
    bool maximised = false;
    if (WindowMaximized == 1) {
        Win_Restore();
        Win_SetFrameStyle(7);
        Win_SetWindowScale(1.001, -1.0);
        Win_SetFrameStyle(7);
        scale = (cx > ScreenWidth || cy > ScreenHeight) ? 1.0 : 0.5;
    } else {
        const double t = s + 1.01;
        if (cx >= ScreenWidth * t && cy >= ScreenHeight * t) {
            Win_Restore();
            Win_SetFrameStyle(7);
            Win_SetWindowScale(s + 1.001, -1.0);
            Win_SetFrameStyle(7);
            scale = s + 1.0;
        } else {
            Win_SetFrameStyle(2);
            Win_Maximize();
            maximised = true;
        }
    }
    // A maximised window is left at the platform's size; only a restored one gets its scale, icon
    // and top-edge check.
    if (!maximised) {
        Win_SetWindowScale(scale, -1.0);
        Win_SetIconResource();
        keepWindowTopOnScreen();
    }
    Win_ShowCursor(SystemState.CursorShown);
    ClipMouseCursor(-1);
}

// Back in a window, the window has the size it had before it filled the
// screen, the one F4 chose; from the full-screen modes of start-up, where F4
// keeps scale 1, it has scale 1.
void toggleFullScreen() {
    // From a full-screen mode (WindowModeFlag 0 or below) the window comes back at scale 1 with
    // graphics restored; a maximised window is restored at its current scale; a plain window is
    // maximised and the function returns.
    double scale = 1.0;
    if (WindowModeFlag <= 0) {
        ChangeWindowMode(1);
        Gfx_SetDrawTarget(kGfxScreen);
        RestoreGraphicsAfterModeChange();
        Win_ShowCursor(SystemState.CursorShown);
    } else if (WindowMaximized == 1) {
        scale = Win_GetWindowScale();
        Win_Restore();
    } else {
        Win_SetFrameStyle(2);
        Win_Maximize();
        WindowModeFlag = 1;
        return;
    }
    // Every branch leaves WindowModeFlag at 1, so F11 never returns to a full-screen mode; once
    // windowed it alternates between maximised and restored.
    Win_SetFrameStyle(7);
    Win_SetWindowScale(scale + 0.001, -1.0);
    Win_SetFrameStyle(7);
    Win_SetWindowScale(scale, -1.0);
    WindowModeFlag = 1;
    Win_SetIconResource();
}

// Rounds down to a multiple of PixelScale: width 641 at scale 2 gives 640.
int32_t flooredWidth() {
    return ScreenWidth / PixelScale * PixelScale;
}
int32_t flooredHeight() {
    return ScreenHeight / PixelScale * PixelScale;
}

// The black screen is presented before the slow teardown of downloads, caches, fonts and pictures;
// the scene changes on the next frame through SceneIndex 0 and RebuildSceneFlag.
void resetToTitle() {
    TitleReturnKind = 1;
    Gfx_DrawBox(0, 0, flooredWidth(), flooredHeight(), Gfx_GetColor(0, 0, 0), 1);
    Gfx_Present();
    AbortDownload();
    ReleaseGraphicCache();
    ClearFontTable();
    Game_PictureList.Clear(true);
    LoadTextIcons();
    Game_RuntimeState.SceneIndex = 0;
    Game_RuntimeState.RebuildSceneFlag = 1;
}

// The notice stays on screen while the files are read; the next frame
// rebuilds the scene from the new data.
void reloadBehindNotice() {
    // The translucent box dims the current frame instead of clearing it; blending returns to
    // opaque for the text.
    Gfx_SetBlendMode(1, 180);
    Fnt_SetDefaultSize(10);
    Gfx_DrawBox(0, 0, flooredWidth(), flooredHeight(), Gfx_GetColor(0, 0, 0), 1);
    Gfx_SetBlendMode(1, 255);
    static const struct {
        int y;
        const char* text;
    } lines[] = {
        {150,
         "【注意】テストプレイ時はShiftを押しながらF11で全画面化になります（【非テストプレイ時】ならF11だけで"
         "全画面化です！）"},
        {168, "・マップファイル"},
        {186, "・タイルセット設定"},
        {204, "・ユーザデータベース・システムデータベース"},
        {222, "・コモンイベント"},
        {249, "以上のファイルを最新版に更新しています。"},
        {294, "※可変データベースは更新されませんのでご注意下さい。"},
    };
    const uint32_t colour = Gfx_GetColor(200, 200, 255);
    for (const auto& line : lines)
        Fnt_DrawString(50, line.y, LocalizedText(line.text), colour, 0);
    // Presented before ReloadGameData, which blocks, so the notice stays visible while the files
    // are read.
    Gfx_Present();
    ReloadGameData();
    Game_RuntimeState.RebuildSceneFlag = 1;
    Game_RuntimeState.ClearScreenAfterRebuild = 1;
    // Puts back the font size from SystemState after the notice's size 10.
    Fnt_SetDefaultSize(SystemState.DefaultFontSize);
}

// In full-screen mode (WindowModeFlag 0) winKeyNew arms a one-time restore at scale 1 for when the
// window is active again. The flag is set after the check, so the press never restores in the same
// call.
void recoverFullScreenFocus() {
    if (FullScreenRefocusPending == 1 && Win_IsActive() == 1 && WindowModeFlag == 0) {
        Win_SetWindowScale(1.0, -1.0);
        RestoreGraphicsAfterModeChange();
        Win_ShowCursor(SystemState.CursorShown);
        FullScreenRefocusPending = 0;
    }
    if (InputState.winKeyNew) FullScreenRefocusPending = 1;
}

// Reads the keyboard directly, so a key held between polls still counts; both the live state and
// acceptKeys must be set, and a nonzero result from Inp_GetAllKeys counts as not held.
bool printScreenHeldOutsidePoll() {
    uint8_t keys[256] = {};
    return Inp_GetAllKeys(keys) == 0 && keys[183] && InputState.acceptKeys[183];
}

// Named to the second in local time, so two shots within one second get the same name; tm_year
// counts from 1900 and tm_mon from 0.
std::string screenshotFileName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::snprintf(name, sizeof name, "ScreenShot_%d_%02d%02d_%02d_%02d_%02d.png", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}

// The band covers 40 % to 60 % of the height, and row and centre positions are worked out in
// unscaled pixels and multiplied back by PixelScale: height 480 at scale 2 gives a band from 192
// to 288. With 16-pixel tiles both lines move up 10 pixels, or 20 at larger scales.
void drawScreenshotNotice(const std::string& fileName) {
    const KitHandle font = Fnt_CreateHandle(nullptr, 12, -1, 0);
    const char* line1 = LocalizedText("スクリーンショットを撮影しました");
    const int width1 = Fnt_GetStringWidthHandle(line1, font);
    const int width2 = Fnt_GetStringWidthHandle(fileName, font);
    const int32_t p = PixelScale;
    const double h = ScreenHeight / p;
    Gfx_SetBlendMode(1, 180);
    Gfx_DrawBox(0, static_cast<int>(h * 0.4 * p), flooredWidth(), static_cast<int>(h * 0.6 * p),
                Gfx_GetColor(0, 90, 0), 1);
    Gfx_SetBlendMode(0, 255);
    int32_t d = 0;
    if (TileSize == 16) d = p == 1 ? -10 : -20;
    const int32_t centre = ScreenWidth / p / 2 * p;
    const uint32_t white = Gfx_GetColor(255, 255, 255);
    Fnt_DrawStringHandle(centre - width1 / 2, d + static_cast<int32_t>(h / 2.1) * p, line1, white, font, 0);
    Fnt_DrawStringHandle(centre - width2 / 2, d + static_cast<int32_t>(h / 1.9) * p, fileName, white, font,
                         0);
    Fnt_DeleteHandle(font);
    Gfx_Present();
}

// True when the wait ended through the window closing.
bool pumpTwiceClosed() {
    Win_ProcessMessage();
    return Win_ProcessMessage() != 0;
}

// The screen is captured before the notice is drawn, so the image never shows it.
void takeScreenshot() {
    Win_SetTitle(LocalizedText("スクリーンショット撮影中です、しばらくお待ち下さい"));
    const std::string fileName = screenshotFileName();
    const KitHandle image = Img_MakeScreen(ScreenWidth, ScreenHeight, 0);
    Img_CaptureScreen(ScreenWidth, ScreenHeight, image);
    Img_SaveImagePng(image, fileName.c_str());
    Sys_DeleteHandle(image);
    drawScreenshotNotice(fileName);
    TraceEngineStep("ScreenshotWait");

    const PlayerWaitScope waiting;
    bool closed = pumpTwiceClosed();
    // F11 or F12 is passed to HandleHotkeys and ends the wait; decide, escape or either click
    // dismisses the notice and sets TitleInfoMode to -11 in test play, -10 otherwise; a closed
    // window ends the game.
    while (!closed) {
        PollInput();
        if (InputState.f12 || InputState.f11) {
            HandleHotkeys();
            return;
        }
        if (InputState.decideNew || InputState.escNew || InputState.mouseLeftNew ||
            InputState.mouseRightNew) {
            Game_RuntimeState.TitleInfoMode = TestPlay ? -11 : -10;
            return;
        }
        Sys_Wait(16);
        closed = pumpTwiceClosed();
    }
    EndOnClosedWindow();
}

}  // namespace

// Keys act on their New flags, so a held key acts once; each check is separate, so several keys in
// one poll all act, in this order.
int32_t HandleHotkeys() {
    const InputStateRecord& in = InputState;
    RuntimeStateRecord& rs = Game_RuntimeState;
    if (in.f2New && SelectedText_to_ClipBoard_F2 == 1) CopyTextToClipboard();
    if (TestPlay && in.f3New) {
        if (DebugWindowOpen == 0)
            CreateDebugWindow();
        else
            DestroyDebugWindow();
    }
    if (in.f4New && allowed(0)) nextWindowSize();
    if (in.f5New && allowed(1)) SetFrameSkipMode((SystemState.FrameSkipSetting + 1) % 3);
    if (in.f8New && allowed(2)) rs.TitleInfoMode = (rs.TitleInfoMode + 1) % 2;
    if (in.f7New && TestPlay) ShowPictureList();
    // Toggles the lock: MouseLocked 0 asks for 1 and 1 for 0. In test play the same press also
    // opens the variable list below.
    if (in.f9New && rs.MouseLockEnabled != 0) {
        ClipMouseCursor(1 - rs.MouseLocked);
        rs.TitleInfoMode = -10;
    }
    if (in.f9New && TestPlay) ShowVariableList();
    if (in.f11New && ((!TestPlay && allowed(3)) || (TestPlay && in.shift))) toggleFullScreen();
    if (in.f11New && TestPlay && !in.shift) reloadBehindNotice();
    if (in.f12New && F12_Reset != 0 && allowed(4)) resetToTitle();
    recoverFullScreenFocus();
    if (Win_IsActive() == 1 && ScreenShotFlag != 0 && allowed(5) &&
        (in.printKey || printScreenHeldOutsidePoll()))
        takeScreenshot();
    return -1;
}
