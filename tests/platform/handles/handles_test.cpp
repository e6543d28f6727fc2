// The handle table: kinds, deletion, and a reused slot that does not answer
// to the handle that held it before.
#include "platform/handles/handles.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/system/sys.h"
#include "support/headless_platform.h"

namespace {

TEST(Platform, HandleTable) {
    HeadlessPlatform platform;
    int deleted = 0;
    struct Probe {
        int* counter;
        ~Probe() { ++*counter; }
    };
    KitHandle a = platform::Handles_Add(HandleKind::Image, std::shared_ptr<Probe>(new Probe{&deleted}));
    KitHandle b = platform::Handles_Add(HandleKind::Sound, std::shared_ptr<Probe>(new Probe{&deleted}));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(platform::Handles_Count(HandleKind::Image), 1);
    EXPECT_NE(platform::Handles_Get<Probe>(a, HandleKind::Image), nullptr);
    EXPECT_EQ(platform::Handles_Get<Probe>(a, HandleKind::Sound), nullptr);  // wrong kind
    EXPECT_EQ(Sys_DeleteHandle(a), 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(Sys_DeleteHandle(a), -1);
    // A reused slot does not answer to the old handle.
    KitHandle c = platform::Handles_Add(HandleKind::Image, std::make_shared<int>(3));
    EXPECT_NE(c, a);
    EXPECT_EQ(platform::Handles_Get<int>(a, HandleKind::Image), nullptr);
    for (KitHandle bad : {0, -1, -100})
        EXPECT_EQ(Sys_DeleteHandle(bad), -1);
    platform::Handles_DeleteAll(HandleKind::Sound);
    EXPECT_EQ(deleted, 2);
}

}  // namespace
