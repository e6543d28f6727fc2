#include "shell/clipboard.h"

#include <gtest/gtest.h>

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

}  // namespace
