#include "screen/game_runtime_state.h"

RuntimeStateRecord Game_RuntimeState;
