/*
 * Parses the ENGINE_LOWER_CEILINGS text into the per-ceiling values held in LoweredCeilings, where
 * 0 leaves the constant in force. kLowerable links each ceiling's enum value to the name a user
 * writes and to its constant. LowerCeilings splits the text on commas, looks up each name, reads
 * its bytes with bytesOf, and keeps the smallest accepted value. Rejected entries come back as
 * lines, which LowerCeilingsFromEnvironment prints.
 */
#include "base/lowered_ceilings.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "base/size_limits.h"

namespace {

struct Lowerable {
    LowerableCeiling ceiling;
    const char* name;
    int64_t constant;
};
constexpr Lowerable kLowerable[] = {
    {LowerableCeiling::HeldImageBytes, "kMaxHeldImageBytes", kMaxHeldImageBytes},
    {LowerableCeiling::HeldSoundBytes, "kMaxHeldSoundBytes", kMaxHeldSoundBytes},
    {LowerableCeiling::SaveBodyBytes, "kMaxSaveBodyBytes", kMaxSaveBodyBytes},
    {LowerableCeiling::StringBytes, "kMaxStringBytes", kMaxStringBytes},
};
constexpr size_t kCount = std::size(kLowerable);

// Checks at compile time that kLowerable follows the enum's order and matches kLowerableCeilings'
// values, so a ceiling's enum value can index LoweredCeilings directly.
constexpr bool inTheOrderOfTheirNames() {
    for (size_t i = 0; i < kCount; ++i)
        if (static_cast<size_t>(kLowerable[i].ceiling) != i ||
            kLowerable[i].constant != kLowerableCeilings[i])
            return false;
    return kCount == std::size(kLowerableCeilings);
}
static_assert(inTheOrderOfTheirNames());

// Only an exact match counts, so "kmaxstringbytes" finds nothing.
const Lowerable* lowerableNamed(std::string_view name) {
    for (const Lowerable& lowerable : kLowerable)
        if (name == lowerable.name) return &lowerable;
    return nullptr;
}

// A whole number above 0, alone or followed by KiB, MiB or GiB; 0 for
// anything else, and for a number past what 64 bits hold.
int64_t bytesOf(std::string_view text) {
    size_t digits = 0;
    int64_t value = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        // Stops before the multiply could overflow: any value up to (INT64_MAX - 9) / 10 can still
        // take one more digit.
        if (value > (INT64_MAX - 9) / 10) return 0;
        value = value * 10 + (text[digits] - '0');
    }
    // Text without a leading digit ("MiB", "-5", " 5") gives 0. So does "0", which the caller
    // rejects as not above 0.
    if (digits == 0) return 0;
    const std::string_view unit = text.substr(digits);
    int shift = 0;
    if (unit == "KiB")
        shift = 10;
    else if (unit == "MiB")
        shift = 20;
    else if (unit == "GiB")
        shift = 30;
    else if (!unit.empty())
        return 0;
    // "64MiB" gives 64 << 20 = 67108864, while a count whose shift would pass 64 bits gives 0.
    if (value > (INT64_MAX >> shift)) return 0;
    return value << shift;
}

std::string ignoredLine(std::string_view entry, const std::string& why) {
    return "ENGINE_LOWER_CEILINGS: \"" + std::string(entry) + "\" is ignored: " + why;
}

std::string whatAnEntryIs() {
    std::string names;
    for (const Lowerable& lowerable : kLowerable)
        names += std::string(names.empty() ? "" : ", ") + lowerable.name;
    return "an entry is NAME=BYTES, NAME one of " + names +
           " and BYTES a whole number above 0, alone or followed by KiB, MiB or GiB";
}

}  // namespace

std::vector<std::string> LowerCeilings(std::string_view setting) {
    // Every call starts from no lowering, so the entries of an earlier call do not linger.
    for (std::atomic<int64_t>& lowered : LoweredCeilings)
        lowered.store(0, std::memory_order_relaxed);
    std::vector<std::string> ignored;
    if (setting.empty()) return ignored;
    // Looping until from passes the size yields a last empty entry after a trailing comma, and
    // that entry is reported as ignored.
    for (size_t from = 0; from <= setting.size();) {
        size_t end = setting.find(',', from);
        if (end == std::string_view::npos) end = setting.size();
        const std::string_view entry = setting.substr(from, end - from);
        from = end + 1;
        const size_t equals = entry.find('=');
        const Lowerable* lowerable =
            equals == std::string_view::npos ? nullptr : lowerableNamed(entry.substr(0, equals));
        // A missing "=", an unknown name and a bad number all end as 0 and produce one ignored
        // line.
        const int64_t bytes = lowerable ? bytesOf(entry.substr(equals + 1)) : 0;
        if (bytes <= 0) {
            ignored.push_back(ignoredLine(entry, whatAnEntryIs()));
            continue;
        }
        if (bytes > lowerable->constant) {
            ignored.push_back(ignoredLine(entry, "a ceiling is only lowered, and " +
                                                     std::string(lowerable->name) + " is " +
                                                     std::to_string(lowerable->constant) + " bytes"));
            continue;
        }
        std::atomic<int64_t>& lowered = LoweredCeilings[static_cast<size_t>(lowerable->ceiling)];
        const int64_t before = lowered.load(std::memory_order_relaxed);
        // Repeated names keep the smallest value: "kMaxStringBytes=8MiB,kMaxStringBytes=4MiB"
        // leaves 4 MiB.
        if (before == 0 || bytes < before) lowered.store(bytes, std::memory_order_relaxed);
    }
    return ignored;
}

void LowerCeilingsFromEnvironment() {
    const char* setting = std::getenv("ENGINE_LOWER_CEILINGS");
    // An unset variable still runs LowerCeilings, which resets every ceiling.
    for (const std::string& line : LowerCeilings(setting ? setting : ""))
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
