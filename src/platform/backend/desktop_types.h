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
// What a box answers when it is closed without a choice (Esc, its close
// button, the end of the game).
inline MessageBoxResult MessageBoxCancelAnswer(MessageBoxButtons buttons) {
    return buttons == MessageBoxButtons::OkCancel ? MessageBoxResult::Cancel
           : buttons == MessageBoxButtons::YesNo  ? MessageBoxResult::No
                                                  : MessageBoxResult::Ok;
}

// What the window of a message box reports. Key: a key pressed (a held key's
// repeats are not); Press and Release: the left mouse button at (x, y) of the
// client area; Motion: the mouse moved there; Close: the window's close
// button; Exposed: its contents are lost until presented again.
enum class BoxInputKind { None, Key, Press, Release, Motion, Close, Exposed };
enum class BoxKey { Other, Enter, Escape, Space, Tab, BackTab, Left, Right, Yes, No };
struct BoxInput {
    BoxInputKind kind = BoxInputKind::None;
    BoxKey key = BoxKey::Other;
    int x = 0, y = 0;
};
