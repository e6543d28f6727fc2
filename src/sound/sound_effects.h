// Sound effects: the queue of SEs that wait, play or are due to stop.
#pragma once

#include <cstdint>

struct SoundManager;

// A number of -1 or below stops the SEs of the id after the delay; any
// other queues the SE to start after the delay, on its loaded handle for id 0
// and on a duplicate of its own for any other id.
void PlaySoundEffect(SoundManager& sm, int32_t number, int32_t delay, int32_t id);
// Once per frame: starts the SEs that are due, runs the queued stops and
// lets go of the SEs that have finished.
void UpdateSoundEffects(SoundManager& sm);
