// The engine's table of event command codes: one row per code with a
// handler, saying whether the handler runs inline or yields to the run loop.
// The dispatcher below reaches it through ScriptCommandLinks.
#pragma once

#include <cstdint>

#include "interpreter/script_command_links.h"

// The row of a code, or null: a code without a handler is an inline step
// that does nothing (0, comments, labels, and codes of newer data).
const CommandRow* FindCommandRow(int32_t code);
