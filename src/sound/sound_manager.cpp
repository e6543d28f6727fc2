/*
 * Builds, resets and ticks the process-wide sound manager. Construction and destruction empty both
 * by-name tables, and destruction also deletes every platform sound. Reinitialise returns the MIDI
 * states, both music channels, the by-name tables and the SE queue to their starting values.
 * Update runs once per frame: it sets the volume factor from the data version, then fades both
 * channels and advances the SE queue.
 */
#include "sound/sound_manager.h"

#include <algorithm>

#include "data/game_basic_data.h"
#include "platform/audio/snd.h"
#include "sound/sound_effects.h"
#include "sound/sound_tables.h"

SoundManager::SoundManager() {
    BgmBgsNameHandles.clear();
    SeNameHandles.clear();
}

SoundManager::~SoundManager() {
    Snd_DeleteAll();
    BgmBgsNameHandles.clear();
    SeNameHandles.clear();
}

namespace {

std::vector<int32_t> emptyMidiStates() {
    // One zeroed entry for each BGM row plus 20 more; for example, 100 rows give 120 entries, and
    // the max keeps a negative count from becoming a negative size.
    return std::vector<int32_t>(static_cast<size_t>(std::max(SoundDataCount(kSoundBgm) + 20, 0)), 0);
}

}  // namespace

void SoundManager::SizeSoundLists() {
    BgmMidiState = emptyMidiStates();
    VolumeFactor = 2.5;
}

void SoundManager::Reinitialise() {
    BgmMidiState = emptyMidiStates();
    // Every sound is released while the channels still hold their handles; the loop below then
    // sets those handles to 0.
    ReleaseSounds(true);
    for (MusicChannel* channel : {&Bgm, &Bgs}) {
        channel->Handle = channel->OldHandle = 0;
        channel->FadeLeft = channel->FadeLength = -1;
        channel->Volume = channel->Tempo = 100;
    }
    Bgm.IsMidi = false;
    MidiPreloaded = false;
    BgmBgsNameHandles.clear();
    SeNameHandles.clear();
    SeQueue.clear();
    ReplacedSeHandles.clear();
}

void SoundManager::Update() {
    // This is recomputed every frame, so it follows data loaded later: data version 211 gives 2.5,
    // and version 210 or older gives 1.0.
    VolumeFactor = LoadedBasicData.DataVersion > 210 ? 2.5 : 1.0;
    Bgm.UpdateFade(*this);
    Bgs.UpdateFade(*this);
    UpdateSoundEffects(*this);
}
