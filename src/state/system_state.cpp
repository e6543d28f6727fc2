/*
 * Fills the system record with its defaults, several of them derived from the screen width in game
 * pixels, the tile size and the loaded basic data.
 */
#include "state/system_state.h"

#include "base/engine_state.h"
#include "data/game_basic_data.h"
#include "state/frame_skip.h"

SystemStateRecord::SystemStateRecord() {
    Reset();
}

void SystemStateRecord::Reset() {
    // A PixelScale of 0 or less counts as 1; a 1280-pixel screen at scale 2 is 640 wide, which
    // gives font size 22 and ruby size 10.
    const int32_t scale = PixelScale > 0 ? PixelScale : 1;
    const int32_t w = ScreenWidth / scale;
    DefaultFontSize = w >= 800 ? 28 : (w >= 640 ? 22 : 12);
    FrameCounter = 0;
    MasterVolumeSe = MasterVolumeBgs = MasterVolumeBgm = 100;
    RubyFontSize = w >= 640 ? 10 : 5;
    CharacterYOffset = 0;
    DrawRatio = 1.0f;
    KeyCursorX = static_cast<int16_t>(TileSize * 10);
    // Fractions are cut off: a TileSize of 16 gives 68 here.
    KeyCursorYOffset = static_cast<int16_t>(static_cast<int32_t>(TileSize * 4.3));
    TextInputBoxX = static_cast<int16_t>(static_cast<int32_t>(TileSize * 4.7));
    TextInputBoxY = static_cast<int16_t>(static_cast<int32_t>(TileSize * 12.5));
    FrameSkipSetting = FrameSkipMode;
    SetFrameSkipMode(FrameSkipSetting);
    PictureNearestFilter = 0;
    FontThickness = 5;
    SmoothMapDrawing = 0;
    MoveRatioX = MoveRatioY = 100;
    ScreenFilterOn = 0;
    ScreenFilterStages = {};
    ScreenFilterValue1 = ScreenFilterValue2 = 0;
    // At scale 2 the padding is 7; data before version 230 gets -999.
    const int32_t padding = LoadedBasicData.DataVersion >= 230 ? 14 / scale : -999;
    ChoicePaddingX = ChoicePaddingY = padding;
    Language = -1;
    SpareLongString.clear();
    RequestedFaces.assign(5, std::string());
    FaceStatus.assign(5, 0);
    ButtonEnable.fill(1);
    MouseEnable1 = MouseEnable2 = 1;
    KeyEnable.fill(1);
    InputSetting146 = 1;
}
