// The main window's title as the engine's status line.
#pragma once

// Once in every drawn frame: writes the title when TitleInfoMode asks for it.
void UpdateStatusLine();
// The state kept between calls, as before the first call.
void ResetStatusLine();
