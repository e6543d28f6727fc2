/*
 * Checks the sound device probe: with a device it answers 1; without one its first call answers -1
 * and sets SoundDeviceMissing, and later calls answer 0.
 */
#include "sound/sound_device.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "support/headless_platform.h"

namespace {

TEST(SoundDevice, MissingDeviceIsRememberedAfterTheFirstProbe) {
    {
        HeadlessPlatform platform;
        EXPECT_EQ(HasSoundDevice(), 1);
        EXPECT_FALSE(SoundDeviceMissing);
    }
    platform::Headless_SetAudioDevicePresent(false);
    {
        HeadlessPlatform platform;
        // Cleared so this probe starts with no absence remembered.
        SoundDeviceMissing = false;
        EXPECT_EQ(HasSoundDevice(), -1);
        EXPECT_TRUE(SoundDeviceMissing);
        EXPECT_EQ(HasSoundDevice(), 0);
    }
    // Restores the device for later tests.
    platform::Headless_SetAudioDevicePresent(true);
}

}  // namespace
