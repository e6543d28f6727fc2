/*
 * Drives one stay in the frame loop: EnterFrameLoop resets the scene's timing fields once, and
 * each RunFrameTurn then paces, presents the frame drawn by the turn before, polls input and runs
 * UpdateAndDrawFrame. The pacing strategy is picked each turn from SystemState.MeasuredFps, which
 * UpdateFrameCounters recomputes at the end of the same turn, so one turn's rate decides how the
 * next turn paces. Drawing is rationed by DrawCredit: it grows by DrawRatio each turn, a frame may
 * be drawn only once it reaches 1, and drawFrame sets it back to 0. While the window is in the
 * background a time stamp is kept here, and on return the elapsed time is added to
 * PausedMilliseconds, which the play-time count can subtract.
 */
#include "shell/frame_loop.h"

#include <algorithm>

#include "data/game_basic_data.h"
#include "platform/graphics/gfx.h"
#include "platform/input/inp.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "shell/engine_globals.h"
#include "shell/engine_trace.h"
#include "shell/function_keys.h"
#include "shell/game_frame.h"
#include "shell/input_state.h"
#include "shell/replay_record.h"
#include "shell/scene_object.h"
#include "sound/midi_player.h"
#include "sound/sound_manager.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"

namespace {

// At or above this MeasuredFps a turn uses steady pacing; below it, adaptive pacing.
constexpr int32_t kSteadyFps = 54;
// Steady pacing sleeps this many ms plus FrameWaitBalance, less the newest frame duration; e.g. a
// 10 ms frame with a zero balance sleeps 6 ms.
constexpr int32_t kSteadySleepMs = 16;
// After the sleep, messages are pumped until this many microseconds have passed since
// FrameStartUs.
constexpr int64_t kSteadyTurnUs = 16650;

// The grace of the frame a termination signal lands in, counted from the
// frame's start, so that the files one frame writes come from one moment of the
// game; the player's waits are not counted (Sys_EndPlayerWait). Past it the
// frame's scripts stop after the command that runs, and long loads and writes
// stop unreported, keeping the old file; what scripts already did is written
// whole. DESIGN.md, "The end of the game".
constexpr int64_t kTerminationGraceMicroseconds = 2'000'000;
// Past it the platform ends a game whose thread is caught in a call.
static_assert(kTerminationGraceMicroseconds < kForcedEndAfterSignalMicroseconds);

// Counters that scripts and saves may set to any value wrap at 32 bits.
int32_t wrappingAdd(int32_t a, int32_t b) {
    // Adding as unsigned keeps the overflow defined: INT32_MAX + 1 gives INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t nowMs() {
    return Sys_GetMilliseconds();
}

// On the desktop the foreground window is the active one.
bool mainWindowInForeground() {
    return Win_IsActive() != 0;
}

void stampBackground() {
    // Only a background window is stamped; RunFrameTurn adds the time since BackgroundStart to
    // PausedMilliseconds once the window is active again.
    if (!mainWindowInForeground()) {
        Game_RuntimeState.BackgroundFlag = 1;
        Game_RuntimeState.BackgroundStart = nowMs();
    }
}

// Keeps the last three durations, newest first; adaptive pacing sums all three against
// ThreeFrameBudget.
void shiftDurations(Game_Main& scene, int32_t newest) {
    auto& d = scene.RecentFrameDurations;
    d[2] = d[1];
    d[1] = d[0];
    d[0] = newest;
}

void paceSteadily(Game_Main& scene, FrameLoopState& state) {
    TraceEngineStep("PaceSteady");
    // The duration runs from the end of the previous turn's pacing (FrameStartMs) to now, so it
    // covers present, input, update, draw and hotkeys but no sleep.
    shiftDurations(scene, nowMs() - scene.FrameStartMs);
    // Clamped at 0 so a long frame never sleeps; a balance made negative by adaptive waits
    // shortens this sleep once, since it is zeroed below.
    Sys_Wait(
        std::max(0, Game_RuntimeState.FrameWaitBalance - scene.RecentFrameDurations[0] + kSteadySleepMs));
    stampBackground();
    // Stops early when Win_ProcessMessage returns nonzero.
    do {
        if (Win_ProcessMessage() != 0) break;
    } while (Sys_GetMicroseconds() - scene.FrameStartUs <= kSteadyTurnUs);
    // Steady pacing never drops a frame for lateness: debt and lateness are cleared and drawing
    // depends on DrawCredit alone.
    Game_RuntimeState.FrameWaitBalance = 0;
    state.Lateness = 0;
    scene.DrawThisFrame = scene.DrawCredit >= 1.0f;
}

void paceAdaptively(Game_Main& scene, FrameLoopState& state) {
    TraceEngineStep("PaceAdaptive");
    const int32_t now = nowMs();
    // How far this turn ran past FramePeriod; e.g. period 17, start 1000, now 1020 gives 3.
    const int32_t over = now - scene.FrameStartMs - scene.FramePeriod;
    // Before the first drawn frame lateness is replaced, and may be negative; afterwards only
    // overruns add to it.
    if (scene.DrawnOnce)
        state.Lateness += std::max(0, over);
    else
        state.Lateness = over;
    shiftDurations(scene, now - scene.FrameStartMs);
    // A late turn is not drawn; the second late turn in a row may be drawn again and forgives the
    // lateness, so a run of late turns still draws every second turn.
    if (state.Lateness > 0) {
        state.LateFrameCount += 1;
        scene.DrawThisFrame = 0;
        if (state.LateFrameCount >= 2) {
            scene.DrawThisFrame = scene.DrawCredit >= 1.0f;
            state.LateFrameCount = 0;
            state.Lateness = 0;
        }
        return;
    }
    // Once drawing has started the turn sleeps the rest of the three-frame budget: budget 50 with
    // durations 15, 16, 14 sleeps 5 ms. The sleep joins the newest duration for the next sums and
    // is charged to FrameWaitBalance.
    if (scene.DrawnOnce) {
        auto& d = scene.RecentFrameDurations;
        const int32_t w = std::max(0, scene.ThreeFrameBudget - d[0] - d[1] - d[2]);
        Sys_Wait(w);
        d[0] += w;
        Game_RuntimeState.FrameWaitBalance -= w;
    }
    state.LateFrameCount = 0;
    scene.DrawThisFrame = scene.DrawCredit >= 1.0f;
}

void leaveForReset(Game_Main& scene) {
    CloseMessageWindow(scene.messageWindow);
    CloseChoiceWindow(scene.choiceWindow);
}

}  // namespace

// Must run once before the first RunFrameTurn. TicksPerFrame scales a 16.6 ms tick: 1 tick gives a
// period of 17 ms (16.6 rounded) and a budget of 50 ms (49.8 rounded).
bool EnterFrameLoop(Game_Main& scene, FrameLoopState& state) {
    scene.DrawCredit = 0.0f;
    scene.FrameStartMs = nowMs();
    scene.RebuildSprites();
    scene.BaseFramePeriod = static_cast<int32_t>(TicksPerFrame * 16.6 + 0.5);
    scene.FramePeriod = scene.BaseFramePeriod;
    scene.ThreeFrameBudget = static_cast<int32_t>(TicksPerFrame * 16.6 * 3 + 0.5);
    // With the history filled with the period (3 × 17 = 51 against 50) the first adaptive turns
    // sleep nothing.
    scene.RecentFrameDurations.fill(scene.BaseFramePeriod);
    state = FrameLoopState{};
    // Only the second pump's result decides whether the loop runs at all.
    Win_ProcessMessage();
    InputState.StartHatCheck();
    return Win_ProcessMessage() == 0;
}

bool RunFrameTurn(Game_Main& scene, FrameLoopState& state) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    // While inactive the stamp is cleared here and renewed at the turn's end, so on return only
    // the time since the last stamp is added.
    if (!Win_IsActive()) {
        rs.BackgroundFlag = 0;
    } else if (rs.BackgroundFlag) {
        Inp_GetMouseWheel();
        rs.PausedMilliseconds += nowMs() - rs.BackgroundStart;
        rs.BackgroundFlag = 0;
    }

    // Starts false each turn; one of the pacing functions sets it.
    scene.DrawThisFrame = 0;
    scene.DrawCredit += SystemState.DrawRatio;
    if (SystemState.MeasuredFps >= kSteadyFps)
        paceSteadily(scene, state);
    else
        paceAdaptively(scene, state);

    // Taken after pacing, so the next turn's duration excludes this turn's sleep.
    scene.FrameStartMs = nowMs();
    scene.FrameStartUs = Sys_GetMicroseconds();
    FrameStartMicroseconds = scene.FrameStartUs;
    // The termination deadline restarts every turn, counted from this frame's start.
    Sys_SetTerminationDeadline(scene.FrameStartUs + kTerminationGraceMicroseconds);
    // drawFrame sets PresentPending and UpdateAndDrawFrame clears it before deciding to draw, so
    // only a frame actually drawn last turn is presented here, after the pacing.
    if (scene.PresentPending) {
        TraceEngineStep("Gfx_Present");
        Gfx_Present();
    }
    TraceEngineStep("PollInput");
    PollInput();

    // A replay whose end was flagged by cancel last turn returns to scene 0 before any frame runs.
    if (ReplayPlaying && ReplayEnded) {
        ReplayPlaying = false;
        ReplayEnded = false;
        Game_RuntimeState.SceneIndex = 0;
        leaveForReset(scene);
        return false;
    }

    // Slot 0 gets the start time here; UpdateAndDrawFrame turns it into the update's duration when
    // the updates complete.
    auto& times = Game_RuntimeState.FrameUpdateTimes;
    for (size_t i = times.size() - 1; i > 0; --i)
        times[i] = times[i - 1];
    times[0] = Sys_GetMicroseconds();
    UpdateAndDrawFrame(scene);
    // The frame a termination signal landed in has run: the game ends here,
    // as after a frame in which the window closed.
    if (Sys_TerminationRequested()) Game_RuntimeState.SceneIndex = -1;
    if (Game_RuntimeState.SceneIndex == -1) return false;

    TraceEngineStep("HandleHotkeys");
    HandleHotkeys();
    UpdateFrameCounters(true);

    // Any scene other than 1 ends the loop and stops music, sound effects and loaded sounds; scene
    // -1 already returned above without this.
    if (Game_RuntimeState.SceneIndex != 1) {
        leaveForReset(scene);
        MidiPlayer::Instance().Stop();
        GlobalSoundManager.StopSe(0);
        GlobalSoundManager.ReleaseSounds(true);
        return false;
    }

    // FramePeriod is read only by adaptive pacing: during a replay, holding decide makes it 5 ms,
    // or 1 ms with sub also held.
    if (ReplayPlaying && InputState.decideRaw)
        scene.FramePeriod = InputState.subRaw ? 1 : 5;
    else
        scene.FramePeriod = scene.BaseFramePeriod;
    if (ReplayPlaying && InputState.cancelRaw) ReplayEnded = true;

    stampBackground();
    return Win_ProcessMessage() == 0;
}

// Frames are counted into two alternating 500 ms slots, so MeasuredFps is the sum of the two
// newest finished slots: 30 and 29 give 59.
int32_t UpdateFrameCounters(bool count) {
    FrameCounterRecord& c = FrameCounters;
    const int32_t now = nowMs();
    if (!c.started) {
        c.started = true;
        c.slotStart = now;
        c.secondStart = now;
    }
    if (count) {
        c.slotCount += 1;
        if (now - c.slotStart >= 500) {
            c.slots[c.slotIndex] = c.slotCount;
            c.slotIndex = 1 - c.slotIndex;
            c.slotCount = 0;
            c.slotStart = now;
        }
    }
    // Play time grows in whole seconds and secondStart moves by exactly those seconds, keeping the
    // remainder. From data version 334 PausedMilliseconds is subtracted: 3500 ms elapsed with 1200
    // paused adds 2 seconds.
    if (now - c.secondStart >= 1000) {
        const int32_t paused = LoadedBasicData.DataVersion >= 334 ? Game_RuntimeState.PausedMilliseconds : 0;
        const int32_t seconds = (now - paused - c.secondStart) / 1000;
        SystemState.PlayTimeSeconds = wrappingAdd(SystemState.PlayTimeSeconds, seconds);
        c.secondStart += seconds * 1000;
    }
    Game_RuntimeState.PlaySecondStart = c.secondStart;
    SystemState.MeasuredFps = c.slots[0] + c.slots[1];
    return SystemState.MeasuredFps;
}
