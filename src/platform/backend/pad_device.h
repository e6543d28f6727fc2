// What a back end reports of the first game pad and of touch points, in the
// terms of a game controller. The Inp_ pad functions turn this into the pad
// bits, the raw record and the XInput record by the pad's kind.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Buttons by their place on the pad, not by their label: South is A on an
// Xbox pad, Cross on a PlayStation pad and B on a Nintendo pad.
enum class PadButton {
    South,
    East,
    West,
    North,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    Misc,
    Touchpad,
    Count
};
constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);

struct PadDevice {
    bool connected = false;
    int attached = 0;  // game pads attached; only the first is read
    int kind = 0;      // as Inp_GetPadKind reports it
    std::string name;
    bool buttons[kPadButtonCount] = {};
    // -32768 to 32767, right and down positive.
    int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    // 0 to 32767.
    int16_t leftTrigger = 0, rightTrigger = 0;
    // The direction pad: hundredths of a degree clockwise from up, -1 centred.
    int32_t hat = -1;
};

struct TouchPoint {
    int x = 0, y = 0;  // pixels of the game frame
    int64_t id = 0;
};

}  // namespace platform
