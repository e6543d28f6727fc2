// The tables the back ends hand to the code they share.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"

namespace {

using platform::detail::BackendOps;

constexpr size_t kEntries = sizeof(BackendOps) / sizeof(void (*)());
static_assert(sizeof(BackendOps) == kEntries * sizeof(void (*)()),
              "every entry of BackendOps is one function");

// The places of the entries left empty.
std::vector<size_t> emptyEntries(const BackendOps& ops) {
    void (*entries[kEntries])();
    std::memcpy(entries, &ops, sizeof ops);
    std::vector<size_t> empty;
    for (size_t i = 0; i < kEntries; ++i)
        if (!entries[i]) empty.push_back(i);
    return empty;
}

// An empty entry would end the process the first time it is called, and most
// are called only with a display or a sound device, which the tests seldom
// have.
TEST(BackendTables, BothBackEndsFillEveryEntry) {
    EXPECT_EQ(emptyEntries(platform::detail::SdlBackend()), std::vector<size_t>{});
    EXPECT_EQ(emptyEntries(platform::detail::HeadlessBackend()), std::vector<size_t>{});
}

}  // namespace
