// The saved game-system record: the main interpreter and the play-wide
// settings behind the system variables and the screen, sound and window
// settings that saves carry.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/game_event_interpreter.h"
#include "platform/system/sys.h"

// One stage of the screen filter: hue, saturation and brightness, and blur,
// each with a target, a start, a counter and a total.
struct ScreenFilterStage {
    std::array<int32_t, 3> hsbTarget{};
    std::array<int32_t, 3> hsbStart{};
    int32_t blurTarget = 0;
    int32_t blurStart = 0;
    int32_t hsbCounter = 0;
    int32_t hsbTotal = 0;
    int32_t blurCounter = 0;
    int32_t blurTotal = 0;
};

struct ScreenCapture {
    KitHandle image = -1;
    KitHandle soft = -1;  // the CPU-side copy that survives a device reset
    int32_t request = 0;
    int32_t capturedThisFrame = 0;
};

// The alternate tile graphics that the system control command sets up: five
// lists indexed alike (image file, two numbers, two counts of at least 1).
struct MapSettingTableRecord {
    std::vector<std::string> imageNames;
    std::vector<int32_t> firstValues;
    std::vector<int32_t> secondValues;
    std::vector<int32_t> firstCounts;
    std::vector<int32_t> secondCounts;
};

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
    // The BGM and BGS entries' values as last played: volume and tempo in
    // percent, and the loop start in milliseconds (0 for the file's own loop
    // points, and for a MIDI BGM, whose entry holds a key shift there).
    int32_t BgmEntryVolume = 0;
    int32_t BgmEntryTempo = 0;
    int32_t BgmEntryLoopStart = 0;
    int32_t BgsEntryVolume = 0;
    int32_t BgsEntryTempo = 0;
    int32_t BgsEntryLoopStart = 0;
    int16_t ToneCurrent[3] = {0, 0, 0};  // screen tone: red, green, blue, each -255..255
    int16_t ToneTarget[3] = {0, 0, 0};
    int16_t ToneFrom[3] = {0, 0, 0};  // the tone when the change started
    int16_t ToneFramesLeft = -1;      // -1 no tone change runs
    int16_t ToneFramesTotal = -1;
    int16_t FlashColor[3] = {0, 0, 0};
    int16_t FlashFramesLeft = -1;
    int16_t FlashFramesTotal = -1;
    uint8_t LiveDrawing = 1;  // 0 while the screen is frozen: the substitute image stands for the map
    int32_t FogFollow = 0;
    int32_t ParallaxFollow = 0;
    int32_t TransitionImage = -1;  // entry of system database type 11; -1 a plain fade
    int32_t TransitionFrames = 20;
    uint8_t TransitionFlag = 0;
    int32_t MapRowMode = 0;
    // The screen filter: an off-screen image that the map stage and the
    // screen stage are drawn into and filtered.
    KitHandle ScreenFilterImage = -1;
    int32_t ScreenFilterOn = 0;
    int32_t ScreenFilterValue1 = 0;  // hue mode of the map stage: 0 relative, 1 absolute
    int32_t ScreenFilterValue2 = 0;  // hue mode of the screen stage
    std::array<ScreenFilterStage, 2> ScreenFilterStages{};
    int32_t MapMaskSetting = 0;  // -1 or 0 the tiles ignore the screen mask, 1 they draw through it
    // The captures that pictures show as "<MAP_SCREENSHOT>" and "<SCREENSHOT>".
    ScreenCapture MapCapture;
    ScreenCapture ScreenCaptureForPictures;
    // The string-input field: 1 while it is open, 0 after Enter, -1 after a
    // cancel or another close; 0 before the first one.
    int32_t TextInputState = 0;
    std::string ParallaxFileName;
    std::string FogFileName;
    uint8_t CursorShown = 1;
    int32_t CharacterYOffset = 0;
    int32_t TextInputBoxStyle = 1;
    int32_t InstantMoveRoutes = 0;
    int32_t RubyFontSize = 0;
    int32_t TileImageListMode = 0;
    MapSettingTableRecord MapSettingTable;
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
    // The party command's stored chip images and overlay lists of the player
    // and the five followers.
    std::vector<std::string> StoredPartyImages;
    std::vector<std::vector<std::string>> StoredPartyImageLists;
    uint8_t SpareByte1 = 0;
    uint8_t SpareByte2 = 0;
    int32_t SpareInt = 0;
    std::string SpareString1;
    std::string SpareString2;
    std::string SpareString3;
    std::string SpareLongString;
    // Requested font face per face slot, the current default face and each
    // slot's state: 1 installed, -1 a fallback.
    std::vector<std::string> RequestedFaces = std::vector<std::string>(5);
    std::string CurrentDefaultFace;
    std::vector<int32_t> FaceStatus = std::vector<int32_t>(5, 0);
    int32_t Language = -1;  // the message language the game chose; -1 none
    // The key-input permissions as they stood at the save: the seven buttons
    // of the key-input command as pairs, the accepted keyboard codes and the
    // two mouse flags.
    std::array<uint8_t, 14> ButtonEnable;
    std::array<uint8_t, 256> KeyEnable;
    uint8_t MouseEnable1 = 1;
    uint8_t MouseEnable2 = 1;

    SystemStateRecord();
    // The defaults that depend on the screen, the data and "Game.ini".
    void Reset();
    // The save block, in either pass of a write.
    void Save() const;
    // Reads the save block written at SaveVersion; false at the first read
    // past the end (what was read until then stays).
    bool Load();

    // Screen effects (state/screen_effects.cpp).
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
