// Linked into every test program: each test starts from the engine's own
// reset of its globals, so tests pass alone, whole and in any order.
#include <gtest/gtest.h>

#include "shell/engine_globals.h"

namespace {

class FreshGlobals : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { RestoreGlobalsBeforeStartup(); }
};

const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGlobals);
    return true;
}();

}  // namespace
