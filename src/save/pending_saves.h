// Slot files that scripts changed without a save: their writes wait for the
// end of the frame, or for anything that could lose or read the state first.
#pragma once

#include <string>

// The pending names are kept in SaveCache.PendingWrites.
void AddPendingSave(const std::string& name);
void RemovePendingSave(const std::string& name);
// Writes every pending file once, in name order, then forgets them all.
void FlushPendingSaveWrites();
