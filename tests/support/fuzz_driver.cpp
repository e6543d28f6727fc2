/*
 * Mutates seed inputs with one seeded Mersenne Twister and feeds them to a target. RunFuzzTarget
 * first passes every seed unchanged. Then, for as long as FuzzRounds allows, it picks a seed and
 * lets MutateBytes apply one to three steps to a copy, EditBytesInPlace being one of them. No step
 * changes the bytes before a seed's keep offset or shortens the input below it. currentInput and
 * currentName are shared with the sanitizer death callback, which writes out the input being read
 * when the process dies. Every choice draws from the one generator, so a given randomSeed replays
 * the same inputs in the same order.
 */
#include "support/fuzz_driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
// Defined only in an AddressSanitizer build whose headers are present; in any other build no crash
// file is written.
#define FUZZ_DEATH_CALLBACK 1
#endif

namespace {

// The steady clock is used so that a change of the wall clock cannot move the deadline of a timed
// run.
int64_t nowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The input being read and its target, for the death callback.
const std::vector<uint8_t>* currentInput = nullptr;
std::string currentName;

#ifdef FUZZ_DEATH_CALLBACK
// Does nothing outside RunFuzzTarget, where currentInput is null. The file goes to the current
// working folder; a target named "pcf" gives "fuzz-crash-pcf.bin".
void writeCurrentInput() {
    if (!currentInput) return;
    const std::string path = "fuzz-crash-" + currentName + ".bin";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(currentInput->data(), 1, currentInput->size(), file);
        std::fclose(file);
        std::fprintf(stderr, "fuzz target %s: the crashing input is in %s\n", currentName.c_str(),
                     path.c_str());
    }
}
#endif

uint32_t edgeValue(std::mt19937& random) {
    static const uint32_t values[] = {0,          1,          0x7F,       0x80,       0xFF,
                                      0x7FFF,     0xFFFF,     0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                      0xFFFFFFFE, 0x01000000, 0x10000};
    return values[random() % std::size(values)];
}

}  // namespace

// Returns at once when nothing lies past keep. Each of the 1 to 8 edits picks a position past
// keep. Half the time that position moves near the head or the tail instead. With 1000 bytes and
// keep 10, head positions are 10 to 73 and tail positions 600 to 999. The min with span stops
// either one from falling before keep.
void EditBytesInPlace(std::vector<uint8_t>& bytes, std::mt19937& random, size_t keep) {
    if (bytes.size() <= keep) return;
    const size_t span = bytes.size() - keep;
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int k = 0; k < edits; ++k) {
        size_t at = keep + random() % span;
        if (random() % 2)
            at = (random() % 2) ? keep + random() % std::min<size_t>(64, span)
                                : bytes.size() - 1 - random() % std::min<size_t>(400, span);
        switch (random() % 3) {
            case 0:
                bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 1:
                bytes[at] = static_cast<uint8_t>(random());
                break;
            default:
                bytes[at] = (random() % 2) ? 0xFF : 0x00;
                break;
        }
    }
}

// Every step recomputes span, because an earlier step may have cut, grown or spliced the copy.
// Cases 0 and 1 both edit in place, so that step is twice as likely as each of the others.
std::vector<uint8_t> MutateBytes(const FuzzSeed& seed, const std::vector<FuzzSeed>& seeds,
                                 std::mt19937& random) {
    std::vector<uint8_t> bytes = seed.bytes;
    const size_t keep = std::min(seed.keep, bytes.size());
    const int steps = 1 + static_cast<int>(random() % 3);
    for (int step = 0; step < steps; ++step) {
        const size_t span = bytes.size() - std::min(keep, bytes.size());
        switch (random() % 6) {
            case 0:
            case 1:
                EditBytesInPlace(bytes, random, keep);
                break;
            case 2:  // cut
                // The copy is left between keep and size minus one bytes long, so a cut always
                // removes at least one byte.
                if (span > 0) bytes.resize(keep + random() % span);
                break;
            case 3: {  // insert random bytes or a repeat of what is there
                // The range is span plus one, so at may equal the size and the insertion is then
                // appended at the end.
                const size_t at = keep + (span ? random() % (span + 1) : 0);
                const size_t length = 1 + random() % 64;
                std::vector<uint8_t> insert(length);
                // Repeats a cycle of up to 8 bytes starting at at. With 3 bytes left and length 7,
                // it copies at, at+1, at+2, at, at+1, at+2, at.
                if (random() % 2 && bytes.size() > at + 1) {
                    for (size_t i = 0; i < length; ++i)
                        insert[i] = bytes[at + i % std::min<size_t>(8, bytes.size() - at)];
                } else {
                    for (uint8_t& b : insert)
                        b = static_cast<uint8_t>(random());
                }
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), insert.begin(), insert.end());
                break;
            }
            case 4: {  // an edge value over a 32-bit field
                if (span < 4) break;
                // at is at most keep plus span minus 4, so all four bytes lie inside the input.
                // The value is stored lowest byte first.
                const size_t at = keep + random() % (span - 3);
                const uint32_t value = edgeValue(random);
                for (int i = 0; i < 4; ++i)
                    bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
                break;
            }
            // Keeps the bytes before at, then appends the other seed from from to its end; the
            // other seed may be this one. The result is at plus the other's size minus from bytes
            // long.
            default: {  // the tail of another seed spliced in
                const FuzzSeed& other = seeds[random() % seeds.size()];
                if (other.bytes.empty() || span == 0) break;
                const size_t at = keep + random() % span;
                const size_t from = random() % other.bytes.size();
                bytes.resize(at);
                bytes.insert(bytes.end(), other.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                             other.bytes.end());
                break;
            }
        }
    }
    return bytes;
}

// Text that does not parse, and any value not above zero, give 0, which means the fixed number of
// rounds.
double FuzzSecondsPerTarget() {
    const char* text = std::getenv("ENGINE_FUZZ_SECONDS");
    if (!text || !*text) return 0.0;
    const double seconds = std::atof(text);
    return seconds > 0.0 ? seconds : 0.0;
}

// The deadline starts when this object is made. RunFuzzTarget makes it after the seeds have run,
// so the seeds' time is not counted.
FuzzRounds::FuzzRounds(int defaultRounds) : defaultRounds_(defaultRounds), seconds_(FuzzSecondsPerTarget()) {
    if (seconds_ > 0.0) endMicroseconds_ = nowMicroseconds() + static_cast<int64_t>(seconds_ * 1e6);
}

bool FuzzRounds::Next() {
    // In a timed run defaultRounds is ignored, and done_ only counts the rounds.
    const bool more = seconds_ > 0.0 ? nowMicroseconds() < endMicroseconds_ : done_ < defaultRounds_;
    if (more) ++done_;
    return more;
}

void RunFuzzTarget(const std::string& name, const std::vector<FuzzSeed>& seeds, int defaultRounds,
                   const std::function<void(const std::vector<uint8_t>&)>& target, uint32_t randomSeed) {
#ifdef FUZZ_DEATH_CALLBACK
    __sanitizer_set_death_callback(&writeCurrentInput);
#endif
    currentName = name;
    for (const FuzzSeed& seed : seeds) {
        // Set before each call, so the death callback writes the input that was being read.
        currentInput = &seed.bytes;
        target(seed.bytes);
    }
    std::mt19937 random(randomSeed);
    FuzzRounds rounds(defaultRounds);
    while (rounds.Next()) {
        const std::vector<uint8_t> input = MutateBytes(seeds[random() % seeds.size()], seeds, random);
        currentInput = &input;
        target(input);
    }
    // Cleared so that a crash after the run writes no file.
    currentInput = nullptr;
    std::fprintf(stderr, "fuzz target %s: %d rounds\n", name.c_str(), rounds.Done());
}
