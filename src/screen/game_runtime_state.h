// The transient state that is never saved and is rebuilt at every reset.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/handles.h"

struct ParallaxLayer;
struct FogLayer;

struct RuntimeStateRecord {
    int32_t SceneIndex = 0;  // 1 running, 0 reset to the title, -1 quit
    uint8_t RebuildSceneFlag = 0;
    uint8_t TransferPending = 0;
    int32_t TransferMapId = 0;
    int32_t TransferX = 0;
    int32_t TransferY = 0;
    uint8_t TransitionPrepared = 0;
    uint8_t TransferBlackout = 0;
    uint8_t TilesetReloadRequest = 0;
    uint8_t SpriteImagesDirty = 0;
    uint8_t MapLayersFromFile = 0;
    uint8_t ClearScreenAfterRebuild = 0;
    uint8_t WindowActive = 0;      // a message or choice window is open
    uint8_t TransitionActive = 0;  // a screen transition is being drawn
    uint8_t TransitionOption = 0;
    uint8_t TransitionCaptureRequest = 0;
    uint8_t ParallaxByFileName = 0;
    uint8_t TextInputOpen = 0;
    KitHandle SubstituteMapImage = -1;
    KitHandle TransitionCaptureImage = -1;
    int32_t TitleInfoMode = 0;
    int32_t CursorLockOn = 1;
    int32_t CursorLockEnabled = 0;
    int32_t ChoiceCursorIndex = 0;
    int32_t MessageOpen = 0;      // the message window shows a message
    std::string LastMessageText;  // the text of the last message shown
    std::array<std::string, 10> ChoiceTexts;
    std::array<int32_t, 3> SoundSlotBase{};
    std::array<int32_t, 3> SoundNameSlotNext{};
    // The volume percent of the current BGM and BGS, which master-volume changes scale again.
    int32_t BgmBaseVolume = 0;
    int32_t BgsBaseVolume = 0;
    int32_t LastNameVolume = 0;  // of the latest sound played by file name
    uint8_t MidiPaused = 0;
    std::array<int64_t, 5> FrameUpdateTimes{};
    int64_t FrameDrawTime = 0;
    int32_t FrameWaitBalance = 0;
    int32_t PlaySecondStart = 0;
    int32_t PausedMilliseconds = 0;
    int32_t BackgroundStart = 0;
    uint8_t BackgroundFlag = 0;
    ParallaxLayer* SceneParallaxLayer = nullptr;
    FogLayer* SceneFogLayer = nullptr;

    // Makes the two screen-sized work images again.
    void CreateScreenBuffers();
    // Index -2 reloads the current transition image.
    void SetTransitionImage(int32_t index, int32_t frames, int32_t flag);
    // The per-frame count of the screen transition, and its drawing.
    void StepTransition();
    void DrawTransition();
};

extern RuntimeStateRecord Game_RuntimeState;

// Mode -1 keeps CursorLockOn, other values are clamped to 0..1 and stored;
// then the cursor is confined to the client area or released.
void ClipMouseCursor(int32_t mode);
