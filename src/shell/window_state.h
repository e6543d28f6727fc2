// The window's mode as the engine keeps it: full screen, maximised, and the
// window scale that scripts asked for.
#pragma once

#include <cstdint>

extern int32_t FullScreenFlag;
// Set by the window hook on maximise, cleared on restore.
extern int32_t WindowMaximized;
// Window scale in thousandths used at start-up; -1 unset.
extern int32_t WindowScaleSetting;
// A Windows key was pressed in full screen: the next active frame restores the screen.
extern int32_t FullScreenRefocusPending;

// The client area a maximised window would have on the chosen monitor; very
// large when the platform cannot tell.
void MaximisedClientSize(double* width, double* height);
