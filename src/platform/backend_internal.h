// Shared between the back-end files only.
#pragma once

#include <cstdint>
#include <string>

union SDL_Event;

namespace platform::detail {

bool Sdl_Start();
void Sdl_Stop();
void Sdl_Pump();
void Sdl_SetTitle(const std::string& utf8);
void Sdl_ApplyWindowSettings();
void Sdl_SetMaximized(bool maximized);
void Sdl_ApplyCursor();
bool Sdl_IsActive();
void Sdl_Present(const uint32_t* argb, int width, int height, int pitchBytes);

// Game controllers and touch points of the SDL back end.
bool Sdl_StartPads();
void Sdl_StopPads();
// Takes the controller and touch events; false for any other event.
bool Sdl_HandleDeviceEvent(const SDL_Event& event);
// Copies the open controller's state into the pad that the Inp_ functions read.
void Sdl_RefreshPad();

void Headless_Start();
void Headless_Stop();
void Headless_Pump();
bool Headless_IsActive();
void Headless_Present(const uint32_t* argb, int width, int height, int pitchBytes);

// Maps an SDL scancode to the key number that scripts see; 0 when none.
int ScanCodeFromSdl(int sdlScancode);

void RecordHeadlessMessageBox(const std::string& caption, const std::string& text);

}  // namespace platform::detail
