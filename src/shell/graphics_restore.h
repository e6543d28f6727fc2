// Bringing every image owner back after the graphics device lost its images:
// after a device reset (the platform's callback) and after a screen-mode
// change that the engine made itself.
#pragma once

// The platform's restore callback: images are loaded into their old handles.
void RestoreGraphics();
// After a change of window mode or size: new handles, and the picture
// pieces are rebuilt as well.
void RestoreGraphicsAfterModeChange();
