#include "sound/sound_manager.h"

SoundManager GlobalSoundManager;
int32_t BgmVolumeInUse = 0;
int32_t BgsVolumeInUse = 0;
