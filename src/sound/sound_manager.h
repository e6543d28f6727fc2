// The one player of BGM, BGS and SE. Only the fields that the system
// variables read and write exist so far; the sound subsystem adds the rest.
#pragma once

#include <cstdint>
#include <map>

#include "platform/handles.h"

struct SoundManager {
    std::map<KitHandle, int32_t> BaseFrequency;  // a handle's own frequency in Hz
    KitHandle BgmHandle = 0;
    KitHandle BgsHandle = 0;
    int32_t BgmFadeLeft = -1;  // -1 while no fade runs
    int32_t BgsFadeLeft = -1;
    int32_t BgmFadeLength = -1;
    int32_t BgsFadeLength = -1;
    int32_t BgmVolume = 100;  // the level the current sound fades to
    int32_t BgsVolume = 100;
    int32_t BgmTempo = 100;
    int32_t BgsTempo = 100;
    int32_t BgmFadeFromVolume = 0;
    int32_t BgsFadeFromVolume = 0;
    bool BgmIsMidi = false;
    int32_t BgmMidiList = 0;
};

extern SoundManager GlobalSoundManager;
// The BGM and BGS volumes in percent that the master volumes scale.
extern int32_t BgmVolumeInUse;
extern int32_t BgsVolumeInUse;
