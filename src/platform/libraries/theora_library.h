// The Theora decoder, opened by the first movie
// (platform/libraries/optional_library.h).
#pragma once

#include <theora/theoradec.h>

#include "platform/libraries/optional_library.h"

// Each function the movie code calls, all reached through Theora(); a further th_ function needs
// its line here, or its name fails to build.
#define ENGINE_THEORA_FUNCTIONS(X) \
    X(th_info_init)                \
    X(th_info_clear)               \
    X(th_comment_init)             \
    X(th_comment_clear)            \
    X(th_decode_headerin)          \
    X(th_decode_alloc)             \
    X(th_decode_free)              \
    X(th_setup_free)               \
    X(th_decode_packetin)          \
    X(th_decode_ycbcr_out)

// Theora_Library() opens libtheoradec on the first movie and gives null when it is missing;
// Theora() only after that gave a table.
ENGINE_LIBRARY_TABLE(Theora, ENGINE_THEORA_FUNCTIONS)
#include "platform/libraries/theora_library_other_functions.h"
