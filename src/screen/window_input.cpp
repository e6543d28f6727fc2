/*
 * Holds the window input reader, which by default reports nothing pressed.
 */
#include "screen/window_input.h"

WindowInputRecord (*ReadWindowInput)() = [] { return WindowInputRecord{}; };
