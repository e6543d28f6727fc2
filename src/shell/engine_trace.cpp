#include "shell/engine_trace.h"

std::function<void(const char*)> EngineStepObserver;
