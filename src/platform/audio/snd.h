// Sound handles: loading, playing and their settings. Positions and loop
// points in samples count the file's own samples; times are milliseconds.
// Every operation returns -1 for a handle that is no live sound, and does
// nothing before the platform starts or after it ends.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/handles/handles.h"

// How the next loads keep their sound: 0 decoded in memory (converted to the
// device rate once), 2 the file kept in memory and decoded while it plays,
// 3 the same (a file is always read whole through the file layer).
int Snd_SetCreateDataType(int type);
// 0: the loop points that a file names in its comments ("LOOPSTART=",
// "LOOPLENGTH=") become the new sound's loop; 1: they are left alone.
int Snd_SetCreateOption(int option);
// 1: the old volume curve (trunc(log10(v/255) × 10 × 100) hundredths of a
// decibel); 0: the normal one (× 50). Both are floored at -10000, silence.
int Snd_SetVolumeCurve(int oldCurve);

// A sound from a file image in memory (WAV, Ogg Vorbis, Ogg Opus, MP3); the
// bytes are copied. -1 when they are no sound that can be played, or when
// what the sound would hold does not fit in the total of sounds held.
KitHandle Snd_LoadFromMemory(const void* image, int64_t size);
// The same with the bytes taken rather than copied (they are left empty).
KitHandle Snd_LoadFromBytes(std::vector<uint8_t>&& bytes);
// Reads the file through the file-access table, so archives work.
KitHandle Snd_LoadFile(const char* path);

// What every sound holds together: the files kept to be decoded as they play,
// the samples of those decoded whole, a file while it is decoded, the events
// of MIDI songs (a song past the total is not registered), and what each
// handle holds of its own to play (its buffers, its decoder when it decodes as
// it plays, a rate converter once it plays at another rate than the output's).
// A load or duplicate whose sound would take it past the total fails, and
// then, until the next load, Snd_LastLoadLackedRoom is true: deleting sounds
// makes room.
int64_t Snd_HeldBytes();
int64_t Snd_HeldBytesLimit();
bool Snd_LastLoadLackedRoom();
// The total is kMaxHeldSoundBytes, or the lower value the run's setting gives
// it; a test may set a smaller one (0 restores it).
void Snd_SetHeldBytesLimit(int64_t bytes);
// A second handle on the same sound, to play it overlapping itself; it takes
// the original's volume, pan, frequency and loop points. -1, with
// Snd_LastLoadLackedRoom true, past kMaxLiveSoundDuplicates duplicates alive
// at once or when the total has no room for what it holds.
KitHandle Snd_Duplicate(KitHandle handle);

// Play types: 1 once, 3 looping between the loop points. fromTop 1 starts
// at the beginning, 0 where the sound stands. -1 too for a sound that cannot
// be played (its decoder failed): it stays stopped.
int Snd_Play(KitHandle handle, int playType, int fromTop);
// Stops and keeps the position.
int Snd_Stop(KitHandle handle);
// 1 playing, 0 stopped.
int Snd_IsPlaying(KitHandle handle);

// 0-255 through the volume curve.
int Snd_SetVolume255(KitHandle handle, int volume);
// -255 (left only) to 255 (right only); the far side is lowered through the curve.
int Snd_SetPan255(KitHandle handle, int pan);
// Hz; -1 (or 0) is the file's own. -1, and the frequency as it was, when the
// total has no room for the converter that the new rate needs.
int Snd_SetFrequency(KitHandle handle, int frequency);
// The frequency it plays at now.
int Snd_GetFrequency(KitHandle handle);

int Snd_SetPositionSample(KitHandle handle, int64_t sample);
int Snd_SetPositionTime(KitHandle handle, int milliseconds);
int64_t Snd_GetPositionSample(KitHandle handle);
int Snd_GetPositionTime(KitHandle handle);
int64_t Snd_GetTotalSamples(KitHandle handle);
int Snd_GetTotalTime(KitHandle handle);

int Snd_SetLoopStartSample(KitHandle handle, int64_t sample);
int Snd_SetLoopStartTime(KitHandle handle, int milliseconds);
// 0 loops at the end of the sound.
int Snd_SetLoopEndSample(KitHandle handle, int64_t sample);
int Snd_SetLoopEndTime(KitHandle handle, int milliseconds);

// Deletes every sound handle. Before the start and after the end: nothing.
int Snd_DeleteAll();
