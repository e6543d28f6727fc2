// The MIDI library of this platform: standard MIDI files registered from
// memory under list numbers and played by our own sequencer into FluidSynth
// with a General MIDI sound font; the synthesizer's output joins the sound
// mixer. Tempo, key shift, pause, master volume and the loop marker
// (controller 111: a looping song goes back there at its end).
#pragma once

#include <cstdint>
#include <string>

struct MidiPlayerStatus {
    int32_t state = 0;  // 0 stopped, 1 playing, 2 paused
    int32_t tick = 0;
    int32_t positionMs = 0;  // play position in the song's own time
};

struct MidiSmfInformation {
    int32_t ticksPerQuarter = 0;
    int32_t lengthMs = 0;
    int32_t lengthTicks = 0;
    int32_t loopTick = -1;  // -1 when the song has no loop marker
};

// Binds the library to a sound font and opens FluidSynth: false when the
// file is missing or is no sound font, or FluidSynth cannot be opened.
bool Midi_Load(const std::string& soundFontPath);

// Opens the device at the mixer's rate: 0, or 1 when the library is not
// bound. The synthesizer itself (the sound font read into FluidSynth) is
// made by the first Midi_Play. The device number is not used.
int Midi_OpenDevice(int device);
// 0, or 1 for bytes that are no standard MIDI file.
int Midi_AddListFromMemory(const void* image, int64_t size, int list);
// Plays a list from a position in milliseconds with a key shift in semitones
// (drums stay), replacing the song playing. 0, or 1 for an unknown list, a
// closed device or a sound font that cannot be read.
int Midi_Play(int list, int positionMs, int keyShift, bool loop);
void Midi_Stop();
void Midi_Pause();
void Midi_Restart();
// 1.0 is the song's own tempo.
void Midi_SetMasterTempo(float factor);
// 0 full, lower values quieter by half a decibel each, -127 silence.
void Midi_SetMasterVolume(int volume);
void Midi_GetPlayerStatus(MidiPlayerStatus* status);
// 0, or 1 for an unknown list.
int Midi_GetSmfInformation(MidiSmfInformation* information, int list);
void Midi_DeleteListItem(int list);
void Midi_ClearList();
// Called as the platform ends: the song stops and the synthesizer goes with
// the mixer; the lists stay, and the next Midi_OpenDevice makes it again.
void Midi_CloseDevice();
