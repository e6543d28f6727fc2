// One music channel, BGM or BGS: the sound that plays, the one that fades out
// under it, and the cross-fade between the two. The sound manager holds one of
// each; only the BGM plays MIDI.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system/sys.h"

struct SoundManager;

struct MusicChannel {
    int32_t Kind = 0;         // 0 BGM, 1 BGS
    KitHandle Handle = 0;     // the current sound; 0 none
    KitHandle OldHandle = 0;  // the sound that fades out
    int32_t FadeLeft = -1;    // ticks left of the cross-fade; -1 none
    int32_t FadeLength = -1;
    int32_t Volume = 100;        // the level the current sound fades to: volume percent × master / 100
    int32_t Tempo = 100;         // percent of the file's own frequency
    int32_t OldVolume = 0;       // the level of the sound that fades out
    int32_t FadeFromVolume = 0;  // the level the current sound fades from
    bool IsMidi = false;         // the current sound is MIDI (only ever a BGM)
    bool OldIsMidi = false;      // the sound that fades out is MIDI

    explicit MusicChannel(int32_t kind) : Kind(kind) {}

    // What the live saved state (SystemState) and run-time state keep of this channel.
    int32_t& Number();  // the number playing; -1 none
    std::string& FileName();
    int32_t& EntryVolume();  // the volume percent last played or set
    int32_t& EntryTempo();
    // Entry field 3 as last played: the loop start in milliseconds, 0 for the
    // file's own loop points (and for MIDI).
    int32_t& LoopStart();
    int32_t& Master();      // the master volume percent
    int32_t& BaseVolume();  // the volume percent that a master volume scales

    // The live changes a script makes through the system variables. Levels
    // reach the platform only while a fade runs, so each starts one when none
    // runs: three ticks to a new volume, none to a new master volume (applied
    // at the next update).
    void SetVolume(int32_t volume);
    void SetTempo(const SoundManager& owner, int32_t tempo);
    void SetMasterVolume(int32_t master);
    // The map's music stands at its base volume at once, without a cross-fade.
    void SetBaseVolumeAtOnce();

    // number -1 stops; fade is the cross-fade in ticks, start a position in
    // milliseconds (1 and more seek).
    void Play(SoundManager& owner, int32_t number, int32_t fade, int32_t start);
    // Whether a sound played by name is the one playing: a MIDI BGM by its
    // file name, any other by its handle (for the BGS 0 too).
    bool PlaysByName(const std::string& fileName, KitHandle handle);
    // The playing sound takes a new volume and tempo by name; a BGM also a new start.
    void ChangeInPlace(const SoundManager& owner, const std::string& fileName, int32_t fade, int32_t volume,
                       int32_t tempo, int32_t start);
    // Once per frame: moves the cross-fade by the frame's ticks.
    void UpdateFade(SoundManager& owner);
};

// Shapes MIDI master volume values by the data version.
int32_t VolumeCurve(int32_t level);
