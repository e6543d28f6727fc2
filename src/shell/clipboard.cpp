#include "shell/clipboard.h"

#include <string>

#include "platform/system_services.h"

bool SoundDeviceMissing = false;

bool SetClipboardText(const char* utf8) {
    if (!utf8 || !*utf8) return false;
    return Clip_SetText(utf8);
}

int32_t HasSoundDevice() {
    if (SoundDeviceMissing) return 0;
    if (!Aud_ProbeDevice()) {
        // Only the missing answer is kept: a present device is asked again next time.
        SoundDeviceMissing = true;
        return -1;
    }
    return 1;
}
