// Rebuilding graphics after the window mode changed.
#pragma once

// Makes graphics, fonts, pictures and screen buffers again.
void RestoreGraphicsAfterModeChange();
