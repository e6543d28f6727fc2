// The transient state that is never saved and is rebuilt at every reset to
// the title: the scene index, the message and choice waiting to be shown with
// the interpreters waiting on them, the screen transition, the two screen
// images, the cursor lock, and flags and counters that other subsystems keep
// here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/system/sys.h"

class Game_EventInterpreter;
struct ParallaxLayer;
struct FogLayer;

struct RuntimeStateRecord {
    int32_t SceneIndex = 0;  // 1 running, 0 reset to the title, -1 quit
    // The process's exit code once the game has quit: 1 when a failure ended
    // it, as every failed start ends.
    int32_t ExitCode = 0;
    std::string PendingMessageText;
    std::string LastMessageText;  // the second message text: the last message shown
    std::string TransitionImagePath;
    std::string PendingChoiceText;
    int32_t MessageWaitKind = -1;  // 1 the interpreter waits for the message
    int32_t ChoiceCount = 0;
    int32_t ChoiceCancelIndex = 0;  // -1 cancel not allowed
    int32_t ChoiceSpecialKeys = 0;  // bit 0 left, bit 1 right, bit 2 forced close
    int32_t ChoiceResultSlot = -1;
    uint8_t WindowActive = 0;  // a message or choice window is open
    uint8_t TransferPending = 0;
    uint8_t TransitionActive = 0;
    int32_t TransferMapId = 0;
    int32_t TransferX = 0;  // half tiles
    int32_t TransferY = 0;
    int32_t TransferOption = 0;
    Game_EventInterpreter* MessageOwner = nullptr;
    Game_EventInterpreter* ChoiceOwner = nullptr;
    uint8_t MessageWithChoice = 0;
    uint8_t CloseMessageAfterChoice = 0;
    // The frame draws nothing while a prepared transition waits for its run.
    uint8_t TransitionPrepared = 0;
    uint8_t TransitionOption = 0;     // the third value of SetTransitionImage
    uint8_t TransitionPlainFade = 1;  // no transition image is prepared
    int32_t TransitionCounter = 20;   // ticks left of the running transition
    int32_t PreparedTransitionFrames = 20;
    KitHandle PreparedTransitionImage = 0;
    KitHandle TransitionCapture = -1;  // the old screen during a transition
    // Capture the finished frame and start the transition over it; until then
    // a drawn frame shows only the transition.
    uint8_t TransitionCaptureRequest = 0;
    uint8_t RebuildSceneFlag = 0;
    KitHandle FrozenScreen = -1;  // drawn in place of the map while map drawing is off
    int32_t MessageOpen = 0;
    uint8_t MessageFullyShown = 0;
    uint8_t CloseMessageRequest = 0;
    int32_t TitleInfoMode = 0;  // what the window title shows, or the form it is to be written in
    int32_t ChoiceCursor = -1;  // -1 while no choice is open
    uint8_t ChoiceForceClose = 0;
    int32_t StatusLineValue = 0;
    uint8_t TilesetReloadRequest = 0;
    std::array<int64_t, 5> FrameUpdateTimes{};
    int64_t FrameDrawTime = 0;
    int32_t OsPlatformId = 2;  // the platform id of the Windows version record: NT
    std::string SystemStringValue;
    // A character's graphic changed: the next frame reloads the event sprites.
    uint8_t CharacterImagesChanged = 0;
    std::array<std::string, 10> ChoiceTexts;
    int32_t InterpreterValue = 0;
    uint8_t MidiPaused = 0;
    std::array<int32_t, 2> SystemValues{};
    std::array<int32_t, 3> SoundSlotBase{};
    std::array<int32_t, 3> SoundNameSlotNext{};
    // The parallax or fog image is given by its file-name text: load it at the next draw.
    uint8_t ParallaxByFileName = 0;
    uint8_t FogByFileName = 0;
    int32_t BgmBaseVolume = 0;
    int32_t BgsBaseVolume = 0;
    int32_t InterpreterWorkCounter = 0;
    int32_t LegacyMessageLayout = 0;  // 1 for data of version 202 or older
    int32_t LastNameVolume = 0;
    int32_t MouseLocked = 1;
    int32_t MouseLockEnabled = 0;
    // The HTTP status of the last download's response; -1 while its request
    // is being opened.
    int32_t LastHttpStatus = 0;
    uint8_t MapLayersReloadPending = 0;
    std::string ErrorText;
    uint8_t TileDrawFlag = 1;
    int32_t EventLocationValue = 0;
    int32_t MapDrawValue = 0;
    int32_t FrameWaitBalance = 0;  // the frame carry of the pacing
    std::array<int32_t, 6> MapDrawValues{-99999, -99999, -99999, -99999, -99999, -99999};
    int32_t FrameCounterValue = 0;
    int32_t TransitionMode = -1;  // -1 idle, 0 through the transition image, else a plain fade
    KitHandle RunningTransitionImage = -1;
    int32_t TransitionDrawCounter = -1;
    int32_t TransitionTotal = -1;
    int32_t HotkeyValue = 0;
    std::array<int32_t, 2> SystemValuesB{};
    int32_t PendingMessageDelay = 0;
    std::array<int32_t, 4> PlacementValues{-1, -1, -1, -1};
    uint8_t BackgroundFlag = 0;  // the window is in the background
    int32_t BackgroundStart = 0;
    int32_t PausedMilliseconds = 0;
    int32_t PlaySecondStart = 0;
    uint8_t ClearScreenAfterRebuild = 0;
    uint8_t TextInputOpen = 0;
    // The scene's layers, for the system variables that reload them.
    ParallaxLayer* SceneParallaxLayer = nullptr;
    FogLayer* SceneFogLayer = nullptr;

    RuntimeStateRecord();
};

extern RuntimeStateRecord Game_RuntimeState;

// Deletes and makes again the two screen-sized images, each side rounded down
// to a multiple of PixelScale; the reserved common event is dropped.
void CreateScreenBuffers();
// Mode -1 keeps MouseLocked, other values are clamped to 0..1 and stored;
// then the cursor is confined to the window while it is windowed and the lock
// is on and enabled, and set free otherwise.
void ClipMouseCursor(int32_t mode);
