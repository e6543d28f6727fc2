// Scalar globals of the runtime shell that every subsystem reads, and the
// game-wide objects that engine_globals.cpp constructs in one fixed order.
#pragma once

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "data/common_event.h"
#include "interpreter/interpreter_location.h"
#include "screen/picture_list.h"
#include "shell/game_main.h"
#include "shell/shutdown.h"
#include "shell/window_state.h"

// Puts every game-wide object and start-up setting back to the state it has
// before start-up, as a second start in the same process needs.
void RestoreGlobalsBeforeStartup();
