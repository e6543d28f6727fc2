// The one player of BGM, BGS and SE. Only the fields that the system
// variables read and write and the operations the runtime shell calls exist
// so far; the sound subsystem adds the rest.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/handles.h"

// Sounds loaded by file name: [0] BGM and BGS, [1] SE.
extern std::array<std::map<std::string, KitHandle>, 2> SoundFileHandles;

struct SoundManager {
    std::map<KitHandle, int32_t> BaseFrequency;  // a handle's own frequency in Hz
    // Per kind (0 BGM, 1 BGS, 2 SE): sound number to loaded handle (0 none).
    std::array<std::map<int32_t, KitHandle>, 3> SoundHandles;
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

    SoundManager() = default;
    SoundManager(const SoundManager&) = default;
    SoundManager& operator=(const SoundManager&) = default;
    // Empties SoundFileHandles and deletes every sound, which after the
    // platform has ended does nothing.
    ~SoundManager();

    // Kind 0 BGM, 1 BGS, 2 SE; number -1 stops that kind. Stores the current
    // number and name in SystemState.
    void Play(int32_t kind, int32_t number, int32_t fadeFrames, int32_t startMs, int32_t seId);
    // Once per frame: BGM and BGS fades and the sound-effect queue.
    void Update();
    // Sizes the BGM and BGS tables by SystemDb.
    void SizeSoundLists();
    // Loads the sound of a row by file name; its handle is kept under DataFolderName + name.
    void LoadSoundFile(int32_t kind, int32_t row, const std::string& fileName);
    // With the flag every loaded sound; without, those neither playing nor queued.
    void ReleaseSounds(bool all);
    // Stops the queued sound effects of the ID and the sound effects of the system list.
    void StopSe(int32_t id);
};

extern SoundManager GlobalSoundManager;
// The BGM and BGS volumes in percent that the master volumes scale.
extern int32_t BgmVolumeInUse;
extern int32_t BgsVolumeInUse;

// Plays system sound effect `number` for the choice window; below 0, or an
// entry without a file name, plays nothing.
void PlaySystemSe(int32_t number);
