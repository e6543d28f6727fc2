#include "sound/sound_effects.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/engine_state.h"
#include "base/paths.h"
#include "base/size_limits.h"
#include "platform/audio/snd.h"
#include "platform/files/log.h"
#include "platform/system/sys.h"
#include "sound/sound_manager.h"
#include "sound/sound_tables.h"
#include "state/system_state.h"

namespace {

// A play of an effect on a copy of its own that finds no room for the copy
// fails as an effect that cannot be loaded: silently, with a line in test
// play's log. A script that plays in a loop would write a line for each play,
// so one line stands for those that fail in a row.
void noteCopyRefused(SoundManager& sm, int32_t number) {
    if (sm.CopyRefusalNoted) return;
    sm.CopyRefusalNoted = true;
    Log_Write(("sound: " + DataPath + SoundEntryName(kSoundSe, number) +
               " is not played again: its copies and the other sounds fill what sounds may hold\n")
                  .c_str());
}

// A play past the ceiling of the queue is left out the same way; one line
// stands for those left out until the queue takes a play again.
bool queueTakesAPlay(SoundManager& sm, int32_t number) {
    if (sm.SeQueue.size() < static_cast<size_t>(kMaxQueuedSoundEffects)) {
        sm.QueueRefusalNoted = false;
        return true;
    }
    if (!sm.QueueRefusalNoted) {
        sm.QueueRefusalNoted = true;
        const std::string what =
            number < 0 ? "a stop of effects" : DataPath + SoundEntryName(kSoundSe, number);
        Log_Write(("sound: " + what + " is left out: " + std::to_string(kMaxQueuedSoundEffects) +
                   " plays of effects wait or play already\n")
                      .c_str());
    }
    return false;
}

// Identifies an entry that plays: its handle and its id.
uint64_t playingKey(const SeQueueEntry& e) {
    return static_cast<uint64_t>(static_cast<uint32_t>(e.handle)) << 32 | static_cast<uint32_t>(e.id);
}

}  // namespace

void PlaySoundEffect(SoundManager& sm, int32_t number, int32_t delay, int32_t id) {
    if (number <= -1) {
        if (delay == 0) {
            sm.StopSe(id);
        } else if (queueTakesAPlay(sm, number)) {
            sm.SeQueue.push_back({-1, delay, id});
        }
        return;
    }
    const int32_t master = SystemState.MasterVolumeSe;
    if (master <= 0) return;
    if (!queueTakesAPlay(sm, number)) return;
    sm.LoadSound(kSoundSe, number);
    const KitHandle loaded = NumberHandle(sm, kSoundSe, number);
    // A sound that did not load is not queued: its failed duplicate would read as a stop of its id.
    if (loaded <= 0) return;
    // Nor is a copy made once the game is to end (SIGINT, SIGTERM or SIGHUP) and the
    // frame has had its time: copies of an effect decoded as it plays open
    // its file again each, and a script that plays it in a loop would hold
    // the end up.
    if (id != 0 && Sys_TerminationDue()) return;
    const KitHandle h = id != 0 ? Snd_Duplicate(loaded) : loaded;
    if (h <= 0) {
        if (id != 0 && Snd_LastLoadLackedRoom()) noteCopyRefused(sm, number);
        return;
    }
    const int32_t volume = SoundEntryNumber(kSoundSe, number, kEntryVolume);
    const int32_t v = volume != 0 ? std::max(1, ScaledLevel(volume, master)) : master;
    Snd_SetVolume255(h, TruncatedLevel(v * sm.VolumeFactor));
    const int32_t tempo = SoundEntryNumber(kSoundSe, number, kEntryTempo);
    // A changed tempo needs a rate converter, which may find no room either.
    if (Snd_SetFrequency(h, tempo != 0 ? TempoFrequency(sm, loaded, tempo) : -1) < 0) {
        if (id != 0) Sys_DeleteHandle(h);
        noteCopyRefused(sm, number);
        return;
    }
    if (id != 0) sm.CopyRefusalNoted = false;
    sm.SeQueue.push_back({h, delay, id});
}

void SoundManager::StopSe(int32_t id) {
    // The queue keeps its order; it may be long, so it closes up in one pass.
    size_t kept = 0;
    for (const SeQueueEntry& e : SeQueue) {
        if (id != -1 && e.id != id) {
            SeQueue[kept++] = e;
            continue;
        }
        Snd_Stop(e.handle);
        if (e.id != 0) Sys_DeleteHandle(e.handle);
    }
    SeQueue.resize(kept);
    if (id != 0 && id != -1) return;
    const int32_t count = SoundDataCount(kSoundSe);
    for (const auto& [number, handle] : NumberHandles[kSoundSe]) {
        if (number >= count) break;
        if (number >= 0 && handle != 0) Snd_Stop(handle);
    }
    for (KitHandle h : ReplacedSeHandles)
        if (Snd_IsPlaying(h) != 0) Snd_Stop(h);
    ReplacedSeHandles.clear();
}

void UpdateSoundEffects(SoundManager& sm) {
    for (size_t i = 0; i < sm.SeQueue.size(); ++i) {
        const SeQueueEntry e = sm.SeQueue[i];
        if (Snd_IsPlaying(e.handle) != 1) Snd_Stop(e.handle);
        if (e.delay != 0) continue;
        if (e.handle == -1) {
            sm.StopSe(e.id);
            break;
        }
        Snd_Play(e.handle, 1, 1);
    }
    // The queue may be long: it closes up in one pass, and the loaded effects
    // whose last entry has finished are let go after it, each once. An effect
    // played again before it ended keeps one entry for its plays (they end
    // together, and a stop takes them all), so that a game that plays it again
    // and again does not grow the queue.
    std::vector<KitHandle> finished;
    const bool longQueue = sm.SeQueue.size() > 16;
    std::unordered_set<uint64_t> playing;
    size_t kept = 0;
    for (size_t i = 0; i < sm.SeQueue.size(); ++i) {
        SeQueueEntry e = sm.SeQueue[i];
        if (e.delay < 0 && Snd_IsPlaying(e.handle) != 1) {
            if (e.id != 0) {
                // A copy of its own, which nothing else holds.
                Snd_Stop(e.handle);
                Sys_DeleteHandle(e.handle);
            } else if (e.handle != 0) {
                finished.push_back(e.handle);
            }
            continue;
        }
        e.delay = e.delay > 0 ? std::max(0, e.delay - TicksPerFrame) : -1;
        if (e.delay < 0) {
            const bool alike =
                longQueue
                    ? !playing.insert(playingKey(e)).second
                    : std::any_of(sm.SeQueue.begin(), sm.SeQueue.begin() + kept, [&](const SeQueueEntry& k) {
                          return k.delay < 0 && k.handle == e.handle && k.id == e.id;
                      });
            if (alike) continue;
        }
        sm.SeQueue[kept++] = e;
    }
    sm.SeQueue.resize(kept);
    if (finished.empty()) return;
    std::unordered_set<KitHandle> stillQueued;
    for (const SeQueueEntry& e : sm.SeQueue)
        stillQueued.insert(e.handle);
    for (KitHandle h : finished) {
        // An effect played by name whose row went to a later name is held
        // by nothing else once it has played, and goes too.
        if (stillQueued.insert(h).second) ReleaseFinished(sm, kSoundSe, h);
    }
}
