// Controls of the headless back end, for tests and for runs without a display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless_switches.h"
#include "platform/backend/pad_device.h"
#include "platform/window/win.h"

namespace platform {

// Scripted input, seen by the next Inp_ calls.
void Headless_SetKey(int scanCode, bool down);
void Headless_ReleaseAllKeys();
void Headless_SetMousePos(int x, int y);
void Headless_SetMouseButtons(int bits);
void Headless_AddMouseWheel(int notches);
void Headless_SetActive(bool active);

// The scripted first game pad, reported as a game controller would report it.
// Connecting gives a pad of that kind (as Inp_GetPadKind reports it) with
// nothing held, sticks centred and the D-pad centred.
void Headless_ConnectPad(int kind, const std::string& name = "Headless Pad");
void Headless_DisconnectPad();
void Headless_SetPadButton(PadButton button, bool down);
// Stick 0 left, 1 right: -32768 to 32767 each, right and down positive.
void Headless_SetPadStick(int stick, int x, int y);
// 0 to 32767 each.
void Headless_SetPadTriggers(int left, int right);
// The D-pad: hundredths of a degree clockwise from up, -1 centred.
void Headless_SetPadHat(int hundredths);
// The touch points held now, in the order they began.
void Headless_SetTouchPoints(const std::vector<TouchPoint>& points);

// The sound: nothing reaches a device; the caller pulls the mix, interleaved
// stereo at Headless_AudioRate(), and the sounds advance by what it pulls.
// What is pulled counts as heard from the clock's time of the pull on, so a
// caller that pulls more or less than the clock's time plays an output whose
// clock runs fast or slow against the game's.
int Headless_AudioRate();
// Samples rounded and clipped to 16 bits.
void Headless_PullAudio(int16_t* stereo, int frames);
void Headless_PullAudioFloat(float* stereo, int frames);
// Read at Sys_Init: whether the run has a sound device (it has unless a test says not).
void Headless_SetAudioDevicePresent(bool present);
// The free bytes Disk_FreeBytes gives for every path; -1 the real figures.
void Headless_SetDiskFreeBytes(int64_t bytes);

// Called on every pass of the message pump (Win_ProcessMessage, Sys_Wait), so
// a test can change the scripted input while the engine blocks in a wait.
// An empty function removes the hook.
void Headless_SetPumpHook(std::function<void()> hook);

// The usable areas of the displays that Win_GetMonitorWorkArea reports
// headless; none (unknown) until a test sets them.
void Headless_SetMonitorWorkAreas(std::vector<MonitorRect> areas);

// Second windows (the debug window). The user's acts reach the window's
// handler at the next pass of the message pump.
struct HeadlessAuxWindow {
    std::string title;
    int left = 0, top = 0;
    int width = 0, height = 0;  // client size
    int minWidth = 0, minHeight = 0;
    bool shown = false;
};
// The window with the keyboard: 0 the main window, else a second window. As a
// window manager does, showing a second window gives it the keyboard, and
// destroying it gives the keyboard back to the main window.
intptr_t Headless_KeyboardFocus();
// The newest aux window that exists, or 0.
intptr_t Headless_LastAuxWindow();
bool Headless_GetAuxWindow(intptr_t window, HeadlessAuxWindow* out);
// The last frame presented in the window (0xAARRGGBB).
const std::vector<uint32_t>& Headless_AuxWindowFrame(intptr_t window, int* width, int* height);
void Headless_ClickAuxWindow(intptr_t window, int x, int y);
void Headless_ResizeAuxWindow(intptr_t window, int width, int height);
void Headless_CloseAuxWindow(intptr_t window);
// Another window covered it and went: what it showed is lost (black), as a
// window system without a copy of it loses it, until the engine presents again.
void Headless_ExposeAuxWindow(intptr_t window);

// Files that the engine asked to open with their program (never opened headless).
const std::vector<std::string>& Headless_OpenedFiles();
void Headless_ClearOpenedFiles();

struct HeadlessMessageBox {
    std::string caption;
    std::string text;
};
// Every message box shown so far (answered OK).
const std::vector<HeadlessMessageBox>& Headless_MessageBoxes();
void Headless_ClearMessageBoxes();

// The last presented frame (0xAARRGGBB), for tests that look at the window.
const std::vector<uint32_t>& Headless_PresentedFrame(int* width, int* height);

}  // namespace platform
