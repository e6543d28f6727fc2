#include "save/save_slot_cache.h"

// The slot-write commands arrive with the save subsystem; nothing is pending.
void FlushPendingSaveWrites() {}
