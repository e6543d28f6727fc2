#include "sound/sound_device.h"

#include "platform/system/system_services.h"

int32_t HasSoundDevice() {
    if (SoundDeviceMissing) return 0;
    if (!Aud_ProbeDevice()) {
        // Only the missing answer is kept: a present device is asked again next time.
        SoundDeviceMissing = true;
        return -1;
    }
    return 1;
}
