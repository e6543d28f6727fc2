// The transient state that is never saved and is rebuilt at every reset.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/game_basic_data.h"
#include "platform/handles.h"

class Game_EventInterpreter;
struct ParallaxLayer;
struct FogLayer;

struct RuntimeStateRecord {
    int32_t SceneIndex = 0;  // 1 running, 0 reset to the title, -1 quit
    uint8_t RebuildSceneFlag = 0;
    uint8_t TransferPending = 0;
    int32_t TransferMapId = 0;
    int32_t TransferX = 0;
    int32_t TransferY = 0;
    int32_t ReservedCommonEvent = -1;
    uint8_t TransitionPrepared = 0;
    uint8_t TransferBlackout = 0;
    uint8_t TilesetReloadRequest = 0;
    uint8_t SpriteImagesDirty = 0;
    uint8_t MapLayersFromFile = 0;
    uint8_t ClearScreenAfterRebuild = 0;
    uint8_t TextInputOpen = 0;
    KitHandle SubstituteMapImage = -1;
    KitHandle TransitionCaptureImage = -1;
    int32_t TitleInfoMode = 0;
    int32_t CursorLockOn = 1;
    int32_t CursorLockEnabled = 0;
    int32_t ChoiceCursorIndex = 0;  // the choice window's cursor, -1 while no choice is open
    int32_t MessageOpen = 0;        // the message window shows a message
    std::string LastMessageText;    // the text of the last message shown
    std::array<std::string, 10> ChoiceTexts;

    // The message and the choice waiting to be shown or being shown, and the
    // interpreters that wait on them.
    std::string PendingMessageText;
    std::string PendingChoiceText;  // one line per choice
    int32_t MessageWaitKind = -1;   // 1: MessageOwner waits for the message
    Game_EventInterpreter* MessageOwner = nullptr;
    Game_EventInterpreter* ChoiceOwner = nullptr;
    int32_t PendingMessageDelay = 0;  // frames before the text starts
    int32_t ChoiceCount = 0;
    int32_t ChoiceCancelIndex = 0;  // the choice cancel takes; -1 cancel not allowed
    int32_t ChoiceSpecialKeys = 0;  // bit 0 left key, bit 1 right key, bit 2 forced close allowed
    int32_t ChoiceResultSlot = -1;  // indent of the owner's branch result; -1 none
    uint8_t WindowActive = 0;       // a message or choice window is open
    uint8_t MessageWithChoice = 0;  // the message is shown together with a choice
    uint8_t CloseMessageAfterChoice = 0;
    uint8_t MessageFullyShown = 0;
    uint8_t CloseMessageRequest = 0;
    uint8_t ChoiceForceClose = 0;
    // The line layout of games saved before data version 203.
    int32_t LegacyMessageLayout = LoadedBasicData.DataVersion <= 202 ? 1 : 0;
    std::array<int32_t, 3> SoundSlotBase{};
    std::array<int32_t, 3> SoundNameSlotNext{};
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
