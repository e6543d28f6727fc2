// Sound handles: playback settings.
#pragma once

#include "platform/handles.h"

// Sets the playback frequency of a sound handle in Hz (-1: the file's own).
// 0, or -1 for a handle that is no live sound.
int Snd_SetFrequency(KitHandle handle, int frequency);
// Deletes every sound handle. Before the start and after the end: nothing.
int Snd_DeleteAll();
