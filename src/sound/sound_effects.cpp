#include "sound/sound_effects.h"

#include <algorithm>

#include "base/engine_state.h"
#include "platform/audio/snd.h"
#include "platform/system/sys.h"
#include "sound/sound_manager.h"
#include "sound/sound_tables.h"
#include "state/system_state.h"

void PlaySoundEffect(SoundManager& sm, int32_t number, int32_t delay, int32_t id) {
    if (number <= -1) {
        if (delay == 0) {
            sm.StopSe(id);
        } else {
            sm.SeQueue.push_back({-1, delay, id});
        }
        return;
    }
    const int32_t master = SystemState.MasterVolumeSe;
    if (master <= 0) return;
    sm.LoadSound(kSoundSe, number);
    const KitHandle loaded = NumberHandle(sm, kSoundSe, number);
    // A sound that did not load is not queued: its failed duplicate would read as a stop of its id.
    if (loaded <= 0) return;
    const KitHandle h = id != 0 ? Snd_Duplicate(loaded) : loaded;
    if (h <= 0) return;
    sm.SeQueue.push_back({h, delay, id});
    const int32_t volume = SoundEntryNumber(kSoundSe, number, kEntryVolume);
    const int32_t v = volume != 0 ? std::max(1, ScaledLevel(volume, master)) : master;
    Snd_SetVolume255(h, static_cast<int>(v * sm.VolumeFactor));
    const int32_t tempo = SoundEntryNumber(kSoundSe, number, kEntryTempo);
    Snd_SetFrequency(h, tempo != 0 ? TempoFrequency(sm, loaded, tempo) : -1);
}

void SoundManager::StopSe(int32_t id) {
    for (auto it = SeQueue.begin(); it != SeQueue.end();) {
        if (id != -1 && it->id != id) {
            ++it;
            continue;
        }
        Snd_Stop(it->handle);
        if (it->id != 0) Sys_DeleteHandle(it->handle);
        it = SeQueue.erase(it);
    }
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
    for (size_t i = 0; i < sm.SeQueue.size();) {
        SeQueueEntry& e = sm.SeQueue[i];
        if (e.delay < 0 && Snd_IsPlaying(e.handle) != 1) {
            const SeQueueEntry done = e;
            if (done.id != 0) {
                Snd_Stop(done.handle);
                Sys_DeleteHandle(done.handle);
            }
            sm.SeQueue.erase(sm.SeQueue.begin() + static_cast<std::ptrdiff_t>(i));
            const bool stillQueued =
                std::any_of(sm.SeQueue.begin(), sm.SeQueue.end(),
                            [&](const SeQueueEntry& other) { return other.handle == done.handle; });
            // An effect played by name whose row went to a later name is held
            // by nothing else once it has played, and goes too.
            if (done.handle != 0 && !stillQueued) ReleaseFinished(sm, kSoundSe, done.handle);
            continue;
        }
        e.delay = e.delay > 0 ? std::max(0, e.delay - TicksPerFrame) : -1;
        ++i;
    }
}
