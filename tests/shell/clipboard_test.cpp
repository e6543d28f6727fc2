#include "shell/clipboard.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/system_services.h"
#include "support/headless_platform.h"

namespace {

TEST(Clipboard, SetsUnicodeTextAndRefusesEmptyText) {
    HeadlessPlatform platform;
    ASSERT_TRUE(SetClipboardText("日本語"));
    EXPECT_EQ(Clip_GetText(), "日本語");
    EXPECT_FALSE(SetClipboardText(""));
    EXPECT_EQ(Clip_GetText(), "日本語");
}

TEST(Clipboard, MissingSoundDeviceIsRememberedAfterTheFirstProbe) {
    {
        HeadlessPlatform platform;
        SoundDeviceMissing = false;
        EXPECT_EQ(HasSoundDevice(), 1);
        EXPECT_FALSE(SoundDeviceMissing);
    }
    platform::Headless_SetAudioDevicePresent(false);
    {
        HeadlessPlatform platform;
        EXPECT_EQ(HasSoundDevice(), -1);
        EXPECT_TRUE(SoundDeviceMissing);
        EXPECT_EQ(HasSoundDevice(), 0);
    }
    platform::Headless_SetAudioDevicePresent(true);
    SoundDeviceMissing = false;
}

}  // namespace
