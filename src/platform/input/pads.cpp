// The first game pad as the engine reads it: pad bits, the raw record and
// the XInput record, laid out by the pad's kind; and the touch points.
#include <algorithm>
#include <cmath>

#include "platform/backend/backend.h"
#include "platform/input/inp.h"

namespace {

using platform::kPadButtonCount;
using platform::PadButton;
using platform::PadDevice;

// Share of stick travel read as 0, kept within 0..1 by Inp_SetPadDeadZone and used by every stick
// axis.
double g_deadZone = 0.15;
// A trigger counts as a held button from 10/255 of its travel.
constexpr int kTriggerHeld = (10 * 32767 + 254) / 255;  // the first value whose XInput byte is 10

// Accepts only 1 or 0x1001; null while the back end is stopped or the pad is not connected.
const PadDevice* firstPad(int pad) {
    if ((pad & ~0x1000) != kInpPad1 || !platform::Backend_Running()) return nullptr;
    const PadDevice& device = platform::Input().pad;
    return device.connected ? &device : nullptr;
}

bool isXbox(int kind) {
    return kind == kPadKindXbox360 || kind == kPadKindXboxOne;
}

enum Layout { kXbox, kPlayStation, kNintendo, kOther };

// Picks the row of kButtonNumbers and the axis layout fillRaw uses; unknown kinds, 0 included,
// fall to kOther.
Layout layoutOf(int kind) {
    if (isXbox(kind)) return kXbox;
    if (kind >= kPadKindDualShock3 && kind <= kPadKindDualSense) return kPlayStation;
    if (kind >= kPadKindJoyConLeft && kind <= kPadKindSwitchHori) return kNintendo;
    return kOther;
}

// Button number (from 1) of each PadButton by layout, 0 for none. Column
// order: South, East, West, North, Back, Guide, Start, left stick, right
// stick, left shoulder, right shoulder, Misc, touch pad.
constexpr uint8_t kButtonNumbers[4][kPadButtonCount] = {
    {1, 2, 3, 4, 7, 0, 8, 9, 10, 5, 6, 0, 0},
    {2, 3, 1, 4, 9, 13, 10, 11, 12, 5, 6, 0, 14},
    {1, 2, 3, 4, 9, 13, 10, 11, 12, 5, 6, 14, 0},
    {1, 2, 3, 4, 9, 13, 10, 11, 12, 5, 6, 14, 15},
};
// Button numbers the triggers take as held buttons in every layout but Xbox: L2 and R2, ZL and ZR,
// or LT and RT.
constexpr int kLeftTriggerButton = 7;
constexpr int kRightTriggerButton = 8;

// Maps -32768..32767 to -1000..1000 with the dead zone cut out: with 0.15, 16384 is about 0.5,
// (0.5 - 0.15) / 0.85 is 0.412, giving 412; a zone of 1 reads 0 and avoids dividing by zero.
int32_t stickAxis(int16_t value) {
    const double f = std::clamp(value / 32767.0, -1.0, 1.0);
    const double a = std::fabs(f);
    if (a <= g_deadZone || g_deadZone >= 1.0) return 0;
    const double scaled = (a - g_deadZone) / (1.0 - g_deadZone);
    return static_cast<int32_t>(std::lround(std::copysign(scaled, f) * 1000.0));
}

// Negative values clamp to 0; e.g. 16384 gives 500.
int32_t triggerAxis(int16_t value) {
    return static_cast<int32_t>(std::lround(std::clamp(value / 32767.0, 0.0, 1.0) * 1000.0));
}

struct HatDirections {
    bool up = false, down = false, left = false, right = false;
};

// Ranges share their edges, so each diagonal lights two directions, e.g. 4500 is up and right and
// 13500 right and down; a negative (centred) hat lights none.
HatDirections hatDirections(int32_t hat) {
    HatDirections d;
    if (hat < 0) return d;
    d.up = hat <= 4500 || hat >= 31500;
    d.right = hat >= 4500 && hat <= 13500;
    d.down = hat >= 13500 && hat <= 22500;
    d.left = hat >= 22500 && hat <= 31500;
    return d;
}

// Clears the record first, so axes and buttons the layout does not use read 0.
void fillRaw(const PadDevice& device, PadRawState* raw) {
    *raw = PadRawState{};
    const Layout layout = layoutOf(device.kind);
    raw->X = stickAxis(device.leftX);
    raw->Y = stickAxis(device.leftY);
    const int32_t rightX = stickAxis(device.rightX), rightY = stickAxis(device.rightY);
    const int32_t leftTrigger = triggerAxis(device.leftTrigger),
                  rightTrigger = triggerAxis(device.rightTrigger);
    switch (layout) {
        case kXbox:
            raw->Rx = rightX;
            raw->Ry = rightY;
            // Both triggers share Z: left alone pulled fully reads 1000, both fully pulled read 0.
            raw->Z = leftTrigger - rightTrigger;
            break;
        case kPlayStation:
            raw->Z = rightX;
            raw->Rz = rightY;
            // Shifts 0..1000 to -1000..1000, so a released trigger reads -1000 and a half-pulled
            // one 0.
            raw->Rx = leftTrigger * 2 - 1000;
            raw->Ry = rightTrigger * 2 - 1000;
            break;
        case kNintendo:
            raw->Rx = rightX;
            raw->Ry = rightY;
            break;
        case kOther:
            raw->Z = rightX;
            raw->Rz = rightY;
            raw->Rx = leftTrigger;
            raw->Ry = rightTrigger;
            break;
    }
    raw->POV[0] = device.hat;
    raw->POV[1] = raw->POV[2] = raw->POV[3] = -1;
    for (int i = 0; i < kPadButtonCount; ++i) {
        const int n = kButtonNumbers[layout][i];
        // 0x80 marks a held button; a button the layout has no number for (0) is dropped.
        if (n && device.buttons[i]) raw->Buttons[n - 1] = 0x80;
    }
    // Xbox triggers appear only on the Z axis, never as buttons.
    if (layout != kXbox) {
        if (device.leftTrigger >= kTriggerHeld) raw->Buttons[kLeftTriggerButton - 1] = 0x80;
        if (device.rightTrigger >= kTriggerHeld) raw->Buttons[kRightTriggerButton - 1] = 0x80;
    }
}

bool held(const PadDevice& device, PadButton button) {
    return device.buttons[static_cast<int>(button)];
}

}  // namespace

int Inp_GetPadCount() {
    return platform::Backend_Running() ? platform::Input().pad.attached : 0;
}

// Each direction comes from the hat or the left stick past the dead zone (down is positive Y);
// button n sets bit n + 3, e.g. button 1 is 0x10 and button 8 is 0x800.
int Inp_GetPadBits(int pad) {
    const PadDevice* device = firstPad(pad);
    if (!device) return 0;
    PadRawState raw;
    fillRaw(*device, &raw);
    const HatDirections hat = hatDirections(device->hat);
    int bits = 0;
    if (hat.down || raw.Y > 0) bits |= 1;
    if (hat.left || raw.X < 0) bits |= 2;
    if (hat.right || raw.X > 0) bits |= 4;
    if (hat.up || raw.Y < 0) bits |= 8;
    for (int n = 1; n <= 24; ++n)
        if (raw.Buttons[n - 1]) bits |= 0x10 << (n - 1);
    return bits;
}

// A null record returns -1 without writing anything.
int Inp_GetPadRawState(int pad, PadRawState* state) {
    if (!state) return -1;
    const PadDevice* device = firstPad(pad);
    if (!device) {
        *state = PadRawState{};
        for (int32_t& hat : state->POV)
            hat = -1;
        return -1;
    }
    fillRaw(*device, state);
    return 0;
}

// Cleared before any check, so every failure leaves zeros.
int Inp_GetPadXState(int pad, PadXState* state) {
    if (!state) return -1;
    *state = PadXState{};
    const PadDevice* device = firstPad(pad);
    if (!device || !isXbox(device->kind)) return -1;
    const HatDirections hat = hatDirections(device->hat);
    const bool buttons[16] = {
        hat.up,
        hat.down,
        hat.left,
        hat.right,
        held(*device, PadButton::Start),
        held(*device, PadButton::Back),
        held(*device, PadButton::LeftStick),
        held(*device, PadButton::RightStick),
        held(*device, PadButton::LeftShoulder),
        held(*device, PadButton::RightShoulder),
        false,
        false,
        held(*device, PadButton::South),
        held(*device, PadButton::East),
        held(*device, PadButton::West),
        held(*device, PadButton::North),
    };
    for (int i = 0; i < 16; ++i)
        state->Buttons[i] = buttons[i] ? 1 : 0;
    // trigger scales 0..32767 to 0..255 rounding down, e.g. 16384 gives 127; up flips the sign so
    // up is positive and caps -32768, whose negation 32768 would not fit, at 32767.
    auto trigger = [](int16_t t) { return static_cast<uint8_t>(std::clamp<int>(t, 0, 32767) * 255 / 32767); };
    auto up = [](int16_t y) { return static_cast<int16_t>(std::min(32767, -int{y})); };
    state->LeftTrigger = trigger(device->leftTrigger);
    state->RightTrigger = trigger(device->rightTrigger);
    state->ThumbLX = device->leftX;
    state->ThumbLY = up(device->leftY);
    state->ThumbRX = device->rightX;
    state->ThumbRY = up(device->rightY);
    return 0;
}

int Inp_IsPadXInput(int pad) {
    const PadDevice* device = firstPad(pad);
    if (!device) return -1;
    return isXbox(device->kind) ? 1 : 0;
}

int Inp_GetPadKind(int pad) {
    const PadDevice* device = firstPad(pad);
    return device ? device->kind : -1;
}

// The one name fills both outputs, or the empty string fills both when there is no pad.
int Inp_GetFirstPadNames(std::string* instanceName, std::string* productName) {
    const PadDevice* device = firstPad(kInpPad1);
    const std::string name = device ? device->name : std::string();
    if (instanceName) *instanceName = name;
    if (productName) *productName = name;
    return device ? 0 : -1;
}

int Inp_SetPadDeadZone(int pad, double zone) {
    // !(zone >= 0.0) rejects negatives and NaN; a zone above 1 is stored as 1, which makes every
    // stick read 0.
    if ((pad & ~0x1000) != kInpPad1 || !(zone >= 0.0)) return -1;
    g_deadZone = std::min(zone, 1.0);
    return 0;
}

int Inp_GetTouchCount() {
    return platform::Backend_Running() ? static_cast<int>(platform::Input().touches.size()) : 0;
}

// index must lie within 0..count - 1; the ID is masked to 31 bits so it is never negative.
int Inp_GetTouchPoint(int index, int* x, int* y, int* id) {
    const auto& points = platform::Input().touches;
    if (!platform::Backend_Running() || index < 0 || index >= static_cast<int>(points.size())) return -1;
    const platform::TouchPoint& p = points[static_cast<size_t>(index)];
    if (x) *x = p.x;
    if (y) *y = p.y;
    if (id) *id = static_cast<int>(p.id & 0x7FFFFFFF);
    return 0;
}

void Inp_PreferDirectInputMouse() {}
