// The engine's MIDI player: the twelve operations of the outside MIDI library,
// forwarded to the platform's synthesizer. While the library is not bound
// (no sound font or no FluidSynth), no call reaches it and the value of the
// table is returned.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/midi.h"

// The value the forwarders return while the library is not bound.
constexpr int32_t kMidiUnbound = 15;

class MidiPlayer {
  public:
    static MidiPlayer& Instance();
    // The sound font the library is bound to: a setting, from ENGINE_SOUND_FONT
    // when that is set, else the system's General MIDI font.
    std::string SoundFontPath;

    // 0 when bound (now or before), 1 when the sound font or FluidSynth is missing.
    int32_t Load();
    bool Loaded() const { return loaded_; }
    int32_t OpenDevice(int32_t device);
    // Says that MIDI is missing and unbinds the library: the game goes on without MIDI.
    void ReportMissing();
    // Plays list (a BGM number + 1) from a position in milliseconds with a key
    // shift, looping.
    int32_t Play(int32_t list, int32_t position, int32_t shift);
    void Stop();
    void Pause();
    void Restart();
    // 1.0 is the normal speed.
    void SetMasterTempo(double factor);
    double MasterTempo() const { return masterTempo_; }
    // 0 full, -127 silence.
    void SetMasterVolume(int32_t volume);
    void GetPlayerStatus(MidiPlayerStatus* status);
    int32_t AddListFromMemory(const void* image, int64_t size, int32_t list);
    void DeleteListItem(int32_t list);
    void ClearList();
    int32_t GetSmfInformation(MidiSmfInformation* information, int32_t list);

    // The engine uses Instance(); tests make fresh ones.
    MidiPlayer();

  private:
    double masterTempo_ = 1.0;
    bool loaded_ = false;
};
