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

constexpr int32_t kSteadyFps = 54;
constexpr int32_t kSteadySleepMs = 16;
constexpr int64_t kSteadyTurnUs = 16650;

// SIGTERM, SIGINT or SIGHUP ends the game after the frame it lands in, and
// that frame runs whole for up to two seconds of its own from its start: a
// frame that saves slots, writes a text file and a CSV file for one moment of
// the game leaves them all from that moment, also where it takes half a
// second or more on a busy machine. The time the game stood still in a wait
// the player held open (a report, a box, a test-play list) is not the frame's
// own: the deadline moves on by it (Sys_EndPlayerWait), so a signal that ends
// such a wait still leaves the frame the rest of its two seconds. A report in
// that frame goes to the logs and does not wait, as nobody is left to answer
// it, and the frame runs on; a restart ends the game instead of starting it
// again.
//
// Once the two seconds have run out (at once when the frame is older), its
// scripts stop after the command that runs, and what that command does at
// length stops too: a movie read and scanned, a save loaded (before any of
// it is applied), a save or a text between its steps, a file written in
// parts of 4 MiB. What stops is only what the command was about to make: a
// write that stops keeps the old file, and neither it nor a load that stops
// is reported. What scripts had already done is never dropped: the slot
// values they wrote wait for a flush of the pending writes, and every flush
// (the frame's, a report's, a save command's, the end's) writes them whole,
// as the end writes "Game.ini" whole. So an endless loop of slow commands
// ends within about three seconds, and a single long command does not hold
// the end far past that.
constexpr int64_t kTerminationGraceMicroseconds = 2'000'000;
// Past it the platform ends a game whose thread is caught in a call.
static_assert(kTerminationGraceMicroseconds < kForcedEndAfterSignalMicroseconds);

// Counters that scripts and saves may set to any value wrap at 32 bits.
int32_t wrappingAdd(int32_t a, int32_t b) {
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
    if (!mainWindowInForeground()) {
        Game_RuntimeState.BackgroundFlag = 1;
        Game_RuntimeState.BackgroundStart = nowMs();
    }
}

void shiftDurations(Game_Main& scene, int32_t newest) {
    auto& d = scene.RecentFrameDurations;
    d[2] = d[1];
    d[1] = d[0];
    d[0] = newest;
}

void paceSteadily(Game_Main& scene, FrameLoopState& state) {
    TraceEngineStep("PaceSteady");
    shiftDurations(scene, nowMs() - scene.FrameStartMs);
    Sys_Wait(
        std::max(0, Game_RuntimeState.FrameWaitBalance - scene.RecentFrameDurations[0] + kSteadySleepMs));
    stampBackground();
    do {
        if (Win_ProcessMessage() != 0) break;
    } while (Sys_GetMicroseconds() - scene.FrameStartUs <= kSteadyTurnUs);
    Game_RuntimeState.FrameWaitBalance = 0;
    state.Lateness = 0;
    scene.DrawThisFrame = scene.DrawCredit >= 1.0f;
}

void paceAdaptively(Game_Main& scene, FrameLoopState& state) {
    TraceEngineStep("PaceAdaptive");
    const int32_t now = nowMs();
    const int32_t over = now - scene.FrameStartMs - scene.FramePeriod;
    if (scene.DrawnOnce)
        state.Lateness += std::max(0, over);
    else
        state.Lateness = over;
    shiftDurations(scene, now - scene.FrameStartMs);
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

bool EnterFrameLoop(Game_Main& scene, FrameLoopState& state) {
    scene.DrawCredit = 0.0f;
    scene.FrameStartMs = nowMs();
    scene.RebuildSprites();
    scene.BaseFramePeriod = static_cast<int32_t>(TicksPerFrame * 16.6 + 0.5);
    scene.FramePeriod = scene.BaseFramePeriod;
    scene.ThreeFrameBudget = static_cast<int32_t>(TicksPerFrame * 16.6 * 3 + 0.5);
    scene.RecentFrameDurations.fill(scene.BaseFramePeriod);
    state = FrameLoopState{};
    Win_ProcessMessage();
    InputState.StartHatCheck();
    return Win_ProcessMessage() == 0;
}

bool RunFrameTurn(Game_Main& scene, FrameLoopState& state) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    if (!Win_IsActive()) {
        rs.BackgroundFlag = 0;
    } else if (rs.BackgroundFlag) {
        Inp_GetMouseWheel();
        rs.PausedMilliseconds += nowMs() - rs.BackgroundStart;
        rs.BackgroundFlag = 0;
    }

    scene.DrawThisFrame = 0;
    scene.DrawCredit += SystemState.DrawRatio;
    if (SystemState.MeasuredFps >= kSteadyFps)
        paceSteadily(scene, state);
    else
        paceAdaptively(scene, state);

    scene.FrameStartMs = nowMs();
    scene.FrameStartUs = Sys_GetMicroseconds();
    FrameStartMicroseconds = scene.FrameStartUs;
    Sys_SetTerminationDeadline(scene.FrameStartUs + kTerminationGraceMicroseconds);
    if (scene.PresentPending) {
        TraceEngineStep("Gfx_Present");
        Gfx_Present();
    }
    TraceEngineStep("PollInput");
    PollInput();

    if (ReplayPlaying && ReplayEnded) {
        ReplayPlaying = false;
        ReplayEnded = false;
        Game_RuntimeState.SceneIndex = 0;
        leaveForReset(scene);
        return false;
    }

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

    if (Game_RuntimeState.SceneIndex != 1) {
        leaveForReset(scene);
        MidiPlayer::Instance().Stop();
        GlobalSoundManager.StopSe(0);
        GlobalSoundManager.ReleaseSounds(true);
        return false;
    }

    if (ReplayPlaying && InputState.decideRaw)
        scene.FramePeriod = InputState.subRaw ? 1 : 5;
    else
        scene.FramePeriod = scene.BaseFramePeriod;
    if (ReplayPlaying && InputState.cancelRaw) ReplayEnded = true;

    stampBackground();
    return Win_ProcessMessage() == 0;
}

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
