// Shared between the SDL back end's files only: the back end's operations,
// which its table (sdl_backend.h) hands on, and what its files call of each
// other.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend/backend_internal.h"
#include "platform/backend/desktop_types.h"

union SDL_Event;

namespace platform::detail {

bool Sdl_OpenDisplayProbe();
void Sdl_CloseDisplayProbe();
bool Sdl_Start(bool* displayMissing);
void Sdl_Stop();
void Sdl_Pump();
void Sdl_SetTitle(const std::string& utf8);
void Sdl_ApplyWindowSettings();
void Sdl_SetMaximized(bool maximized);
void Sdl_ApplyCursor();
bool Sdl_IsActive();
void Sdl_Present(const uint32_t* argb, int width, int height, int pitchBytes);
void Sdl_SetTextInput(bool wanted);

bool Sdl_OpenAudio(int* rate);
void Sdl_ResumeAudio();
void Sdl_CloseAudio();

// Game controllers and touch points of the SDL back end.
bool Sdl_StartPads();
void Sdl_StopPads();
// Takes the controller and touch events; false for any other event.
bool Sdl_HandleDeviceEvent(const SDL_Event& event);
// Copies the open controller's state into the pad that the Inp_ functions read.
void Sdl_RefreshPad();

bool Sdl_GetMainWindowRect(MonitorRect* rect);
int Sdl_GetMainWindowMonitor();
void Sdl_FocusMainWindow();

bool Sdl_CreateAux(AuxWindowRecord& window);
void Sdl_DestroyAux(AuxWindowRecord& window);
void Sdl_ShowAux(AuxWindowRecord& window);
void Sdl_MoveAux(AuxWindowRecord& window);
void Sdl_SetAuxOuterSize(AuxWindowRecord& window, int width, int height);
void Sdl_PresentAux(AuxWindowRecord& window, const uint32_t* argb, int width, int height);

// Maps an SDL scancode to the key number that scripts see; 0 when none.
int ScanCodeFromSdl(int sdlScancode);

// The desktop services (services_sdl.cpp).
int Sdl_MonitorCount();
bool Sdl_MonitorWorkArea(int index, MonitorRect* rect);
int Sdl_MonitorUnderCursor();
void Sdl_WarpMouse(int x, int y);
MessageBoxResult Sdl_ShowMessageBox(const std::string& caption, const std::string& text,
                                    MessageBoxButtons buttons);
bool Sdl_SetClipboardText(const std::string& utf8);
std::string Sdl_GetClipboardText();
bool Sdl_ProbeAudioDevice();
void Sdl_OpenWithDefaultApp(const std::string& path);

// The window of the engine's own message box (box_window_sdl.cpp).
bool Sdl_OpenBoxWindow(const std::string& title, int width, int height);
void Sdl_PresentBoxWindow(const uint32_t* argb, int width, int height);
BoxInput Sdl_WaitBoxInput(int milliseconds);
void Sdl_CloseBoxWindow();

}  // namespace platform::detail
