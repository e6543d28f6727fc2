// The face of the engine's own texts over the game screen (error panel,
// test-play lists).
#pragma once

// Sets the platform's default font to the debug face at 11 x scale pixels.
void CreateDebugFont(double scale);
