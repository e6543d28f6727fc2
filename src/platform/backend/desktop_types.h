// The terms in which the window and the back ends speak of displays,
// second windows and message boxes; win.h and message_box.h hand them on to
// the engine.
#pragma once

#include <cstdint>

struct MonitorRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The events of a second window. Resized: a, b the client size; LeftClick:
// a, b the client position; Wheel: a horizontal, b vertical notches (up and
// right positive); Exposed: the window was uncovered and its contents are
// lost until presented again.
enum class AuxWindowEvent { Close, Shown, Resized, LeftClick, Wheel, Exposed };
using AuxWindowHandler = void (*)(intptr_t window, AuxWindowEvent event, int a, int b);

enum class MessageBoxButtons { Ok, OkCancel, YesNo };
enum class MessageBoxResult { Ok, Cancel, Yes, No };
