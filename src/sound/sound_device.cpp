#include "sound/sound_device.h"

#include <cstdio>
#include <string>

#include "platform/files/log.h"
#include "platform/system/system_services.h"
#include "texts/localized_text.h"

namespace {

// Said once, when the device is first found missing: otherwise a player sees
// only the sound system's own complaints, or nothing, and hears nothing.
void sayPlayingWithoutSound() {
    const std::string line =
        std::string(LocalizedText("サウンドデバイスを開けませんでした。音なしでゲームを続けます")) + "\n";
    std::fputs(line.c_str(), stderr);
    Log_Write(line.c_str());
}

}  // namespace

int32_t HasSoundDevice() {
    if (SoundDeviceMissing) return 0;
    if (!Aud_ProbeDevice()) {
        // Only the missing answer is kept: a present device is asked again next time.
        SoundDeviceMissing = true;
        sayPlayingWithoutSound();
        return -1;
    }
    return 1;
}
