/*
 * Tests LowerCeilings, which reads a comma-separated setting of NAME=BYTES entries, lowers the
 * size ceilings that CeilingInForce reports, and returns one message for each entry it ignores.
 * Each call starts again from the constants in size_limits.h, so the fixture restores them by
 * passing an empty setting after every test. InForce takes a snapshot of all four ceilings at
 * once, so one comparison shows whether an entry changed only the ceiling it names.
 */
#include "base/lowered_ceilings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/size_limits.h"

namespace {

// Every test leaves the ceilings at their constants.
class LoweredCeilings : public ::testing::Test {
  protected:
    // An empty setting returns every ceiling to its constant. Without this, a ceiling lowered by a
    // failing test would still be in force in the next one.
    void TearDown() override { LowerCeilings(""); }
};

// The four ceilings in the order images, sounds, saves, strings. The defaulted == lets EXPECT_EQ
// compare whole snapshots.
struct InForce {
    int64_t images, sounds, saves, strings;
    bool operator==(const InForce&) const = default;
};
// gtest uses this printer to show all four values when two snapshots differ.
std::ostream& operator<<(std::ostream& out, const InForce& c) {
    return out << "images " << c.images << ", sounds " << c.sounds << ", saves " << c.saves << ", strings "
               << c.strings;
}
InForce inForce() {
    return {CeilingInForce(LowerableCeiling::HeldImageBytes),
            CeilingInForce(LowerableCeiling::HeldSoundBytes), CeilingInForce(LowerableCeiling::SaveBodyBytes),
            CeilingInForce(LowerableCeiling::StringBytes)};
}
// The snapshot with no ceiling lowered, which is also what inForce returns before any setting has
// been read.
constexpr InForce kConstants = {kMaxHeldImageBytes, kMaxHeldSoundBytes, kMaxSaveBodyBytes, kMaxStringBytes};

}  // namespace

// The suffixes scale by powers of two: 64MiB is 64 << 20 bytes and 3KiB is 3 << 10. An entry whose
// value equals its constant, such as kMaxStringBytes=33554432 or the last case's pair, changes
// nothing and yields no message.
TEST_F(LoweredCeilings, EachEntryLowersTheCeilingItNamesAndNoOther) {
    // Confirms the starting state, so that each case's expected snapshot is measured from the
    // constants.
    EXPECT_EQ(inForce(), kConstants);
    struct Case {
        const char* setting;
        InForce expected;
    } cases[] = {
        {"", kConstants},
        {"kMaxHeldImageBytes=64MiB", {64 << 20, kMaxHeldSoundBytes, kMaxSaveBodyBytes, kMaxStringBytes}},
        {"kMaxHeldSoundBytes=3KiB,kMaxSaveBodyBytes=512MiB",
         {kMaxHeldImageBytes, 3 << 10, kMaxSaveBodyBytes, kMaxStringBytes}},
        {"kMaxSaveBodyBytes=5,kMaxStringBytes=1MiB", {kMaxHeldImageBytes, kMaxHeldSoundBytes, 5, 1 << 20}},
        // The lowest of several for one ceiling; its constant itself changes nothing.
        {"kMaxStringBytes=2MiB,kMaxStringBytes=1MiB,kMaxStringBytes=3MiB",
         {kMaxHeldImageBytes, kMaxHeldSoundBytes, kMaxSaveBodyBytes, 1 << 20}},
        {"kMaxStringBytes=33554432", kConstants},
        {"kMaxHeldImageBytes=2GiB,kMaxHeldSoundBytes=512MiB", kConstants},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // An accepted setting yields no messages, even where one of its entries equals its
        // constant and so lowers nothing.
        EXPECT_TRUE(LowerCeilings(c.setting).empty());
        EXPECT_EQ(inForce(), c.expected);
    }
    // Each reading starts again from the constants.
    LowerCeilings("kMaxStringBytes=1MiB");
    // This reading replaces the previous one rather than adding to it. The strings ceiling returns
    // to its constant while the image ceiling drops to 1 << 20.
    LowerCeilings("kMaxHeldImageBytes=1MiB");
    EXPECT_EQ(inForce(), (InForce{1 << 20, kMaxHeldSoundBytes, kMaxSaveBodyBytes, kMaxStringBytes}));
    LowerCeilings("");
    EXPECT_EQ(inForce(), kConstants);
}

// Any entry that would raise a ceiling, even by one byte as 33554433 does, is ignored. So is any
// entry that is not exactly NAME=BYTES with a known name in its exact case, no spaces, and a
// positive decimal count with an optional KiB, MiB or GiB suffix. Zero, signs, hex, fractions, MB,
// a lowercase suffix and counts too large to hold are all refused.
TEST_F(LoweredCeilings, AnEntryThatWouldRaiseOrDoesNotReadChangesNothingAndIsNamed) {
    const char* ignored[] = {
        // Above the constant.
        "kMaxStringBytes=33554433",
        "kMaxStringBytes=64MiB",
        "kMaxHeldSoundBytes=1GiB",
        "kMaxHeldImageBytes=3GiB",
        // Not NAME=BYTES.
        "kMaxStringBytes",
        "kMaxStringBytes=",
        "=1MiB",
        "kMaxStringByte=1MiB",
        "kmaxstringbytes=1MiB",
        "kMaxIconListBytes=1KiB",
        " kMaxStringBytes=1MiB",
        "kMaxStringBytes=1MiB ",
        "kMaxStringBytes=1 MiB",
        "kMaxStringBytes=0",
        "kMaxStringBytes=0MiB",
        "kMaxStringBytes=-1",
        "kMaxStringBytes=+1",
        "kMaxStringBytes=1MB",
        "kMaxStringBytes=1mib",
        "kMaxStringBytes=1.5MiB",
        "kMaxStringBytes=0x100",
        "kMaxStringBytes=1MiB=2",
        "kMaxStringBytes=99999999999999999999",
        "kMaxStringBytes=9999999999999GiB",
    };
    for (const char* entry : ignored) {
        SCOPED_TRACE(entry);
        const std::vector<std::string> said = LowerCeilings(entry);
        EXPECT_EQ(inForce(), kConstants);
        // Each bad entry yields exactly one message and leaves every ceiling at its constant.
        ASSERT_EQ(said.size(), 1u);
        // rfind with a start position of 0 returns 0 only when the message begins with this
        // prefix, which quotes the entry as it was given.
        EXPECT_EQ(said[0].rfind(std::string("ENGINE_LOWER_CEILINGS: \"") + entry + "\" is ignored: ", 0), 0u)
            << said[0];
    }
    // Beside good entries, which still apply; each bad one is named once (an
    // empty one too, though an empty setting holds no entry).
    const std::vector<std::string> said =
        LowerCeilings("kMaxStringBytes=64MiB,kMaxSaveBodyBytes=1MiB,,kMaxStringBytes=1MB");
    // The good entry between the bad ones still lowers the save ceiling to 1 << 20.
    EXPECT_EQ(inForce(), (InForce{kMaxHeldImageBytes, kMaxHeldSoundBytes, 1 << 20, kMaxStringBytes}));
    // The three messages follow the entry order: the raise, the empty entry between the two
    // commas, and the MB suffix.
    ASSERT_EQ(said.size(), 3u);
    EXPECT_NE(said[0].find("\"kMaxStringBytes=64MiB\" is ignored: a ceiling is only lowered"),
              std::string::npos)
        << said[0];
    EXPECT_NE(said[1].find("\"\" is ignored"), std::string::npos) << said[1];
    EXPECT_NE(said[2].find("\"kMaxStringBytes=1MB\" is ignored"), std::string::npos) << said[2];
}
