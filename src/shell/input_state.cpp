#include "shell/input_state.h"

InputStateRecord InputState;
