// Clipboard text and the sound-device probe.
#pragma once

#include <cstdint>

// Set once no usable sound device was found; stays set until exit.
extern bool SoundDeviceMissing;

bool SetClipboardText(const char* utf8);
// Above 0 when the default device can play sound, 0 or -1 when not.
int32_t HasSoundDevice();
