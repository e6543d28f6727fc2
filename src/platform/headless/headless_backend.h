// The headless back end's table of operations, which system/ hands down to
// the code both back ends share, and the switches of a headless run that
// system/ reads.
#pragma once

#include <cstdint>

#include "platform/backend/backend_internal.h"

namespace platform::detail {

const BackendOps& HeadlessBackend();

// The free bytes a test set for every path (Headless_SetDiskFreeBytes); -1 none.
int64_t Headless_DiskFreeBytes();

}  // namespace platform::detail
