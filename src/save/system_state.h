// The saved game-system record: the main interpreter and the play-wide
// settings behind the system variables. Only the fields that the system
// variables, the variable store and the runtime shell use exist so far; the
// save block and the other settings join them with the save subsystem.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/game_event_interpreter.h"

struct SystemStateRecord {
    float DrawRatio = 1.0f;
    Game_EventInterpreter MainInterpreter;
    int32_t PlayTimeSeconds = 0;
    int32_t PlayTimeMillis = 0;
    int32_t MeasuredFps = 0;
    int32_t StatusValue = 0;
    int32_t SystemVar0 = 0;
    int32_t MessageWindowX = -1;
    int32_t MessageWindowY = -1;
    int32_t ChoiceX = -1;
    int32_t ChoiceY = -1;
    int32_t ChoiceDecideSe = -1;
    int32_t ChoiceCursorSe = -1;
    int32_t ChoiceCancelSe = -1;
    int32_t ChoiceStartCursor = 0;
    int32_t StateFromFile = 0;
    int32_t FrameSkipSetting = 0;
    int32_t DefaultFontSize = 0;
    int32_t ParallaxNumber = -1;
    int32_t ParallaxSpeedX = 0;
    int32_t ParallaxSpeedY = 0;
    int32_t FogNumber = -1;
    int32_t FogSpeedX = 0;
    int32_t FogSpeedY = 0;
    int32_t FogBlendMode = 0;
    int32_t FogOpacity = 255;
    int16_t PlayerShadowNumber = 0;
    int32_t KeyRepeatDelay = 16;
    int32_t KeyRepeatInterval = 5;
    int32_t LastSlot = -1;
    int16_t KeyCursorX = 0;
    int16_t KeyCursorYOffset = 0;
    int16_t FollowerSpacing = 2;
    int32_t KeyInputResult = 0;
    int16_t TextInputBoxX = 0;
    int16_t TextInputBoxY = 0;
    int32_t MessageSpeed = 120;
    int32_t DefaultRevealSpeed = 1000000;
    int32_t MessageStartDelay = 1;
    uint8_t ChoiceFadeMode = 1;
    int32_t TextShadowDistance = 0;
    int32_t MessageMouseInput = 0;
    std::vector<int32_t> FollowerShadowNumbers = std::vector<int32_t>(5, -1);
    int32_t ChoiceCursorBlend = 0;
    int32_t KeyInputSetting59 = 0;
    int32_t KeyInputSetting60 = 0;
    int32_t DecideKey = 144;
    int32_t CancelKey = 145;
    int32_t SubKey = 146;
    int32_t DecidePad = 0x10;
    int32_t CancelPad = 0x20;
    int32_t SubPad = 0x40;
    int32_t FrameCounter = 0;
    std::string SystemString26;
    std::string SystemString27;
    int32_t MasterVolumeBgm = 100;
    int32_t MasterVolumeBgs = 100;
    int32_t MasterVolumeSe = 100;
    int32_t BgmNumber = -1;  // the BGM playing (system database type 1 entry); -1 none
    int32_t BgsNumber = -1;
    std::string BgmFileName;
    std::string BgsFileName;
    int32_t BgmEntryVolume = 0;
    int32_t BgmEntryTempo = 0;
    int32_t BgmField3 = 0;  // loop start
    int32_t BgsEntryVolume = 0;
    int32_t BgsEntryTempo = 0;
    int32_t BgsField3 = 0;
    int16_t ToneCurrent[3] = {0, 0, 0};  // screen tone: red, green, blue
    int16_t FlashColor[3] = {0, 0, 0};
    int16_t FlashFramesLeft = -1;
    int16_t FlashFramesTotal = -1;
    uint8_t LiveDrawing = 1;  // 0 while the screen is frozen: the substitute image stands for the map
    int32_t FogFollow = 0;
    int32_t TextInputState = -1;  // -1 no string input
    std::string ParallaxFileName;
    std::string FogFileName;
    uint8_t CursorShown = 1;
    int32_t CharacterYOffset = 0;
    int32_t TextInputBoxStyle = 1;
    int32_t InstantMoveRoutes = 0;
    int32_t RubyFontSize = 0;
    int32_t TileImageListMode = 0;
    int32_t PictureNearestFilter = 0;
    int32_t SmoothMapDrawing = 0;
    int32_t FontThickness = 5;
    int32_t LayerOmission = 0;
    int32_t MoveRatioX = 100;
    int32_t MoveRatioY = 100;
    int32_t CameraOffsetX = 0;
    int32_t CameraOffsetY = 0;
    uint8_t InputSetting134 = 1;
    uint8_t InputSetting135 = 1;
    int32_t ChoicePaddingX = 0;
    int32_t ChoicePaddingY = 0;
    int32_t InputSetting146 = 1;
    uint8_t MoveDuringEvents = 0;  // the player and events move while an event runs
    int32_t ScrollLock = 0;        // the camera does not follow the player
    uint8_t FollowersActive = 1;   // the followers walk behind the player at its speed
    int32_t ParallaxFollow = 0;
    // The party command's stored chip images and overlay lists of the player
    // and the five followers.
    std::vector<std::string> StoredPartyImages;
    std::vector<std::vector<std::string>> StoredPartyImageLists;

    SystemStateRecord();
    // The defaults that depend on the screen, the data and "Game.ini".
    void Reset();

    // Screen effects (screen/screen_effects.cpp).
    // Kind 1 captures the map for "<MAP_SCREENSHOT>"; 1 when a capture was taken.
    int32_t CaptureScreenForPicture(int32_t kind);
    // Stage 0 chooses the draw target, 1 the map-stage filters, 2 the screen filters.
    void ApplyScreenFilter(int32_t stage);
    // With the additive flag the positive tone parts as a full-screen additive box.
    void DrawScreenTone(bool additive, bool reset);
    // The tone interpolation, the flash countdown and the filter counters.
    void UpdateScreenEffects();
};

extern SystemStateRecord SystemState;
