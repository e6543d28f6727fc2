#include "shell/function_keys.h"

// The keys arrive with the frame loop; until then they do nothing.
int32_t HandleHotkeys() { return -1; }
