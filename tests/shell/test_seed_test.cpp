#include "support/test_seed.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// ENGINE_TEST_SEED as the test found it, put back after it.
class SeedVariable {
  public:
    SeedVariable() {
        if (const char* was = std::getenv("ENGINE_TEST_SEED")) was_ = was;
    }
    ~SeedVariable() {
        if (was_)
            setenv("ENGINE_TEST_SEED", was_->c_str(), 1);
        else
            unsetenv("ENGINE_TEST_SEED");
    }

  private:
    std::optional<std::string> was_;
};

}  // namespace

// A failure of a case drawn at random names its seed and how to give it
// back, and the seed given back is the one drawn: the run replays.
TEST(TestSeedReplay, AFailureNamesItsSeedAndTheSeedGivenBackIsDrawn) {
    SeedVariable kept;
    setenv("ENGINE_TEST_SEED", "4061955211", 1);
    EXPECT_NONFATAL_FAILURE(
        {
            const TestSeed seed;
            ADD_FAILURE() << "a case drawn at random failed";
        },
        "random seed 4061955211 (ENGINE_TEST_SEED=4061955211 replays it)");
    const TestSeed first, second;
    EXPECT_EQ(first.value, 4061955211u);
    EXPECT_EQ(second.value, 4061955211u);
}

TEST(TestSeedReplay, ASeedThatIsNoNumberFailsTheTest) {
    SeedVariable kept;
    setenv("ENGINE_TEST_SEED", "12ab", 1);
    EXPECT_NONFATAL_FAILURE(TestSeed{}, "ENGINE_TEST_SEED is no seed: 12ab");
}
