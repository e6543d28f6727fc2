#include "shell/input_state.h"

// Stand-in until the poll itself lands.
void PollInput() {}
void ResetInputState() { InputState = InputStateRecord{}; }
