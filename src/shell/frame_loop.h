// The frame loop: the scene of SceneIndex 1. Each turn paces itself
// to the game's frame rate, decides whether the coming frame is drawn,
// presents the frame drawn in the turn before, polls input, runs one game
// frame, handles the function keys and counts the frame.
#pragma once

#include <cstdint>

struct Game_Main;

// What one stay in the frame loop keeps between its turns.
struct FrameLoopState {
    int32_t Lateness = 0;  // ms the turns are behind since the last drawn catch-up
    int32_t LateFrameCount = 0;
};

// The loop runs turn by turn until SceneIndex is no longer 1 or the message
// pump reports the end. Entry returns false when the loop ends at once; a
// turn returns false when the loop ends after it.
bool EnterFrameLoop(Game_Main& scene, FrameLoopState& state);
bool RunFrameTurn(Game_Main& scene, FrameLoopState& state);

// What the frame counters keep between calls: two 500 ms slots of counted
// frames and the start of the play-time second.
struct FrameCounterRecord {
    bool started = false;
    int32_t slots[2] = {0, 0};
    int32_t slotIndex = 0;
    int32_t slotCount = 0;
    int32_t slotStart = 0;
    int32_t secondStart = 0;
};
extern FrameCounterRecord FrameCounters;

// Counts one game frame when asked, advances the play time, and returns
// MeasuredFps: the frames of the last two 500 ms slots.
int32_t UpdateFrameCounters(bool count);
