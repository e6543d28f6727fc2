#include "shell/engine_trace.h"
