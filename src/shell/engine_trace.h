// A view for tests of the order in which the engine takes its steps: the
// frame, the reset pass and the shutdown name each step as they begin it.
#pragma once

#include <functional>

extern std::function<void(const char*)> EngineStepObserver;

inline void TraceEngineStep(const char* step) {
    if (EngineStepObserver) EngineStepObserver(step);
}
