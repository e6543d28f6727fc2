#include "sound/sound_manager.h"

SoundManager GlobalSoundManager;
int32_t BgmVolumeInUse = 100;
int32_t BgsVolumeInUse = 100;
