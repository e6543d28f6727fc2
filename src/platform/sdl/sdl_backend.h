// The SDL back end's table of operations, which system/ hands down to the
// code both back ends share.
#pragma once

#include "platform/backend/backend_internal.h"

namespace platform::detail {

const BackendOps& SdlBackend();

}  // namespace platform::detail
