// Whether the machine has a sound device to play through.
#pragma once

#include <cstdint>

// Set once no usable sound device was found; stays set until exit.
extern bool SoundDeviceMissing;

// Above 0 when the default device can play sound, 0 or -1 when not.
int32_t HasSoundDevice();
