// The first game controller and the touch points, as SDL reports them.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/backend/backend.h"
#include "platform/sdl/sdl_internal.h"

namespace platform::detail {
namespace {

// True only when the game controller subsystem initialised; Sdl_StopPads quits that subsystem only
// in that case.
bool g_padsStarted = false;
// The one controller this file keeps open, or null when none is open; Sdl_RefreshPad reads it and
// every other function here opens or closes it.
SDL_GameController* g_controller = nullptr;
// The joystick instance ID of g_controller, or -1 when none is open; a removal event is matched
// against it to see whether the open pad went away.
SDL_JoystickID g_controllerId = -1;

// Maps SDL's controller type to the number stored in pad.kind. Any type not listed gives 0, and
// the Switch Pro and Joy-Con pair types share one branch.
int kindOf(SDL_GameController* controller) {
    switch (SDL_GameControllerGetType(controller)) {
        case SDL_CONTROLLER_TYPE_XBOX360:
            return 1;
        case SDL_CONTROLLER_TYPE_XBOXONE:
            return 2;
        case SDL_CONTROLLER_TYPE_PS3:
            return 3;
        case SDL_CONTROLLER_TYPE_PS4:
            return 4;
        case SDL_CONTROLLER_TYPE_PS5:
            return 5;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
            return 6;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
            return 7;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: {
            // SDL reports HORI's licensed Switch pads as Pro Controllers.
            const char* name = SDL_GameControllerName(controller);
            // A controller with no name gives 8, the same as any Pro-type pad whose name lacks the
            // substring.
            return name && std::strstr(name, "HORI") ? 9 : 8;
        }
        default:
            return 0;
    }
}

// Counts every joystick index that SDL can drive as a game controller, whether open or not. With
// two such pads plugged in and one open, the count is 2.
int countAttached() {
    int n = 0;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) ++n;
    return n;
}

// Resets the pad to a default PadDevice, which also clears attached. openFirstController recounts
// attached, so the callers here always run it afterwards.
void closeController() {
    if (g_controller) SDL_GameControllerClose(g_controller);
    g_controller = nullptr;
    g_controllerId = -1;
    Input().pad = PadDevice{};
}

// Stops at the first index that opens. A failed open leaves g_controller null, so the next index
// is tried. When a controller is already open, the loop does not run and only attached is
// refreshed.
void openFirstController() {
    for (int i = 0; i < SDL_NumJoysticks() && !g_controller; ++i) {
        if (!SDL_IsGameController(i)) continue;
        g_controller = SDL_GameControllerOpen(i);
        if (!g_controller) continue;
        g_controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_controller));
        PadDevice& pad = Input().pad;
        // The pad is reset before it is filled, so no field of an earlier controller carries over.
        pad = PadDevice{};
        pad.connected = true;
        pad.kind = kindOf(g_controller);
        const char* name = SDL_GameControllerName(g_controller);
        pad.name = name ? name : "";
    }
    // Counted even when nothing opened, so attached can be above 0 while connected stays unset.
    Input().pad.attached = countAttached();
}

// Opposite directions pressed together cancel out. With up and right held, v=-1 and h=1, which
// picks kAngles[0][2]=4500. With nothing held, or all four held, the result is -1. The angles run
// clockwise from up in hundredths of a degree.
int32_t hatOf(bool up, bool down, bool left, bool right) {
    const int v = up == down ? 0 : (up ? -1 : 1);
    const int h = left == right ? 0 : (left ? -1 : 1);
    static const int32_t kAngles[3][3] = {
        {31500, 0, 4500},       // up: left, none, right
        {27000, -1, 9000},      // no vertical
        {22500, 18000, 13500},  // down
    };
    return kAngles[v + 1][h + 1];
}

// Removing an unknown finger does nothing. Otherwise SDL's normalised position is scaled by the
// window size: with f.x=0.5 and w=800, window x is 400, which is then turned into renderer logical
// coordinates.
void touchAt(const SDL_TouchFingerEvent& f, bool remove) {
    auto& points = Input().touches;
    auto it =
        std::find_if(points.begin(), points.end(), [&](const TouchPoint& p) { return p.id == f.fingerId; });
    if (remove) {
        if (it != points.end()) points.erase(it);
        return;
    }
    SDL_Window* window = SDL_GetWindowFromID(f.windowID);
    SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
    // A window without a renderer drops the event, so a new finger is not added either.
    if (!renderer) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(renderer, static_cast<int>(f.x * w), static_cast<int>(f.y * h), &lx, &ly);
    // A new finger is appended with its ID; points already present keep their order.
    if (it == points.end()) it = points.insert(points.end(), TouchPoint{0, 0, f.fingerId});
    it->x = static_cast<int>(lx);
    it->y = static_cast<int>(ly);
}

}  // namespace

// The pad and touches are cleared even when initialisation fails; the return value reports only
// whether the subsystem started.
bool Sdl_StartPads() {
    // Buttons by their place, so that South is the same button on every pad.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    g_padsStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    Input().pad = PadDevice{};
    Input().touches.clear();
    if (g_padsStarted) openFirstController();
    return g_padsStarted;
}

void Sdl_StopPads() {
    // The controller is closed while the subsystem is still up, before SDL_QuitSubSystem.
    closeController();
    Input().touches.clear();
    if (g_padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_padsStarted = false;
}

bool Sdl_HandleDeviceEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (!g_controller)
                openFirstController();
            else
                Input().pad.attached = countAttached();
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            // When a different pad is removed, nothing is closed, and the call below only recounts
            // attached.
            if (e.cdevice.which == g_controllerId) closeController();
            // A pad still attached takes the place of the one pulled out.
            openFirstController();
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
            touchAt(e.tfinger, false);
            return true;
        case SDL_FINGERUP:
            touchAt(e.tfinger, true);
            return true;
        default:
            return false;
    }
}

// With no controller open, the pad keeps the defaults that closeController set.
void Sdl_RefreshPad() {
    if (!g_controller) return;
    PadDevice& pad = Input().pad;
    // The order of this table is the index order of pad.buttons, so it must keep kPadButtonCount
    // entries in the same order.
    static const SDL_GameControllerButton kButtons[kPadButtonCount] = {
        SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_B,
        SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_BACK,
        SDL_CONTROLLER_BUTTON_GUIDE,
        SDL_CONTROLLER_BUTTON_START,
        SDL_CONTROLLER_BUTTON_LEFTSTICK,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_MISC1,
        SDL_CONTROLLER_BUTTON_TOUCHPAD,
    };
    for (int i = 0; i < kPadButtonCount; ++i)
        pad.buttons[i] = SDL_GameControllerGetButton(g_controller, kButtons[i]);
    auto axis = [](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(g_controller, a); };
    pad.leftX = axis(SDL_CONTROLLER_AXIS_LEFTX);
    pad.leftY = axis(SDL_CONTROLLER_AXIS_LEFTY);
    pad.rightX = axis(SDL_CONTROLLER_AXIS_RIGHTX);
    pad.rightY = axis(SDL_CONTROLLER_AXIS_RIGHTY);
    // A negative trigger reading is stored as 0.
    pad.leftTrigger = std::max<int16_t>(0, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    pad.rightTrigger = std::max<int16_t>(0, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    auto held = [](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(g_controller, b) != 0; };
    pad.hat = hatOf(held(SDL_CONTROLLER_BUTTON_DPAD_UP), held(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                    held(SDL_CONTROLLER_BUTTON_DPAD_LEFT), held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
}

}  // namespace platform::detail
