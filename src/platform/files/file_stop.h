// Whether a long read or write of the files part is to give up because the
// game is to end. The termination request and its deadline belong to the back
// end, which stands above the files: it hands its answer down as it starts.
// Until then nothing stops.
#pragma once

#include <cstdint>

namespace platform {

using FileStopCheck = bool (*)();
void Files_SetStopCheck(FileStopCheck check);
bool Files_StopDue();

// A long read or write goes in parts of this size and looks between them: a
// part takes a few milliseconds, and a file of one part never stops.
constexpr int64_t kFilePartBytes = int64_t{4} << 20;

}  // namespace platform
