// A leak planted for the sanitizer build's own check: scripts/test runs this
// disabled test with the leak suppressions it passes every test
// (scripts/lsan.supp) and fails when the leak check does not report it, so
// that no suppression hides a leak of the engine's own.
#include <gtest/gtest.h>

#include "base/save_buffer.h"

namespace {

// Where the pointer is written, the compiler cannot drop the allocation.
SaveBufferRecord* volatile g_planted = nullptr;

}  // namespace

TEST(PlantedLeak, DISABLED_AnEngineRecordNeverFreed) {
    g_planted = new SaveBufferRecord;
    g_planted = nullptr;
}
