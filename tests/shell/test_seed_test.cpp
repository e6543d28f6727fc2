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

// A seed that is no number fails the test and names the seed drawn in its
// place, which replays the run.
TEST(TestSeedReplay, ASeedThatIsNoNumberFailsTheTestNamingTheSeedDrawn) {
    SeedVariable kept;
    for (const char* given : {"12ab", "-1", "4294967296", " "}) {
        SCOPED_TRACE(given);
        setenv("ENGINE_TEST_SEED", given, 1);
        testing::TestPartResultArray failures;
        unsigned drawn = 0;
        {
            const testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            drawn = TestSeed{}.value;
        }
        ASSERT_EQ(failures.size(), 1);
        const std::string said = failures.GetTestPartResult(0).message();
        const std::string seed = std::to_string(drawn);
        EXPECT_NE(said.find(std::string("ENGINE_TEST_SEED is no seed: ") + given + "; random seed " + seed +
                            " drawn instead (ENGINE_TEST_SEED=" + seed + " replays it)"),
                  std::string::npos)
            << said;
        setenv("ENGINE_TEST_SEED", seed.c_str(), 1);
        EXPECT_EQ(TestSeed{}.value, drawn);
    }
}
