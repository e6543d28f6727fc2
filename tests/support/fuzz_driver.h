// A small deterministic mutation driver for the damaged-input tests: seeded
// byte flips, overwrites with edge values, truncations, insertions and
// splices over seed inputs the writers make, fed to one reader at a time.
//
// Without ENGINE_FUZZ_SECONDS each target runs its own fixed number of
// rounds, so a normal test run stays short and the same every time. With it
// set (scripts/test does so for the sanitizer build), each target runs as
// many rounds as fit in that many seconds; the rounds follow the same
// sequence, so a failure found in round n is found again by running at
// least n rounds. In a sanitizer build an input that crashes the reader is
// written to "fuzz-crash-<target>.bin" in the working folder first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

struct FuzzSeed {
    std::vector<uint8_t> bytes;
    // Bytes before this offset are left as they are (a key byte that the
    // file's guard checks, a header that must stay to reach the reader).
    size_t keep = 0;
};

// The archive test's edits: up to eight bytes flipped or overwritten in
// place, half of them aimed at the head and the tail where tables lie.
void EditBytesInPlace(std::vector<uint8_t>& bytes, std::mt19937& random, size_t keep = 0);

// One mutation round of a seed: in-place edits, a cut, an insertion of
// random or repeated bytes, an edge value written over a 32-bit field, or a
// splice with another seed.
std::vector<uint8_t> MutateBytes(const FuzzSeed& seed, const std::vector<FuzzSeed>& seeds,
                                 std::mt19937& random);

// Seconds per target from ENGINE_FUZZ_SECONDS; 0 when unset.
double FuzzSecondsPerTarget();

// Rounds of a target: true while another round should run.
class FuzzRounds {
  public:
    explicit FuzzRounds(int defaultRounds);
    bool Next();
    int Done() const { return done_; }

  private:
    int defaultRounds_;
    int done_ = 0;
    double seconds_;
    int64_t endMicroseconds_ = 0;
};

// Feeds every seed whole, then mutated inputs, to the target. The target
// checks its own contract with EXPECT_*; the sanitizers check the rest.
void RunFuzzTarget(const std::string& name, const std::vector<FuzzSeed>& seeds, int defaultRounds,
                   const std::function<void(const std::vector<uint8_t>&)>& target, uint32_t randomSeed = 1);
