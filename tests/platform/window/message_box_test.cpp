// Message boxes of a headless run: printed to standard error and answered OK.
#include "platform/window/message_box.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "support/headless_platform.h"

namespace {

TEST(Platform, MessageBoxesGoToStderrAndAnswerOk) {
    HeadlessPlatform platform;
    EXPECT_EQ(ShowMessageBox("本文", "エラー", MessageBoxButtons::OkCancel), MessageBoxResult::Ok);
    ASSERT_EQ(platform::Headless_MessageBoxes().size(), 1u);
    EXPECT_EQ(platform::Headless_MessageBoxes()[0].caption, "エラー");
    EXPECT_EQ(platform::Headless_MessageBoxes()[0].text, "本文");
}

}  // namespace
