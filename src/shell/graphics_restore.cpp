#include "shell/graphics_restore.h"

// Nothing holds device images yet, so there is nothing to rebuild.
void RestoreGraphicsAfterModeChange() {}
