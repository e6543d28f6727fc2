// Drawing: a software compositor into the frame image (the screen) or an
// off-screen image, presented once per frame. Colours are 0x00RRGGBB values
// from Gfx_GetColor. Rectangles run from (x1, y1) to (x2, y2) with the right
// and bottom edges excluded. Calls before the platform starts or after it
// ends do nothing and return -1.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/handles/handles.h"

// The screen as a draw target.
constexpr KitHandle kGfxScreen = -2;

// --- State ---
// Blend mode and its parameter p (0-255): 0 copy (the image's alpha still
// decides where it covers; p is not used), 1 alpha with p as opacity,
// 2 additive saturating at 255, 3 subtractive clamped at 0, 4 multiplicative
// (p is not used), 10 alpha blending of the inverted source colour,
// 11 multiplicative weighted by p and the source alpha. Other modes draw as 1.
int Gfx_SetBlendMode(int mode, int param);
// Multiplies every drawn colour by channel / 255. A channel above 255
// strengthens the colour (an additive pass at 510 adds it twice over), and
// each drawn channel then saturates at 255; below 0 counts as 0, and past
// kMaxDrawBrightness every lit channel saturates anyway.
int Gfx_SetBrightness(int red, int green, int blue);
constexpr int kMaxDrawBrightness = 255 * 255;
// Texture filter of scaled and rotated images: 0 nearest, 1 bilinear,
// 2 anisotropic (drawn bilinear).
int Gfx_SetFilterMode(int mode);
// A colour value; each channel is clamped to 0-255.
uint32_t Gfx_GetColor(int red, int green, int blue);
// kGfxScreen or an image made by Img_MakeScreen; -1 for anything else.
int Gfx_SetDrawTarget(KitHandle target);
KitHandle Gfx_GetDrawTarget();
// Clears the draw target: black, or transparent for an image with alpha.
int Gfx_ClearDrawScreen();
// Clears the screen itself, whatever the draw target.
int Gfx_ClearDrawScreenB();
// Hands the frame to the window (or to the headless frame copy).
int Gfx_Present();
// How the window scales the frame: 0 nearest, 1 bilinear.
void Gfx_SetScreenScaleFilter(int bilinear);
// The routine that rebuilds images after a graphics-device reset. Software
// drawing never loses images; Gfx_RunRestoreCallback calls it as a reset would.
void Gfx_SetRestoreCallback(void (*callback)());
void Gfx_RunRestoreCallback();
// Start-up options of the original's hardware back ends. Drawing is always
// software here; Gfx_IsHardware reports what was asked for (1 by default),
// so that the game sees the mode its settings chose.
void Gfx_SetUseHardware(int use);
int Gfx_IsHardware();
void Gfx_AllowDirect3D11(int allow);
void Gfx_ForceDirect3D9Plain();
void Gfx_SetCreateOptionA();
void Gfx_SetCreateOptionB();
void Gfx_SetCreateOptionC();

// --- Primitives (blend mode, brightness and mask apply) ---
int Gfx_DrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill);
// A line without its end point; thickness below 1 draws as 1.
int Gfx_DrawLine(int x1, int y1, int x2, int y2, uint32_t colour, int thickness = 1);
// An oval with centre (x, y) and radii rx, ry.
int Gfx_DrawOval(int x, int y, int rx, int ry, uint32_t colour, int fill);
int Gfx_DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fill);

// --- Images (transparent 0 ignores the image's alpha) ---
int Gfx_DrawImage(int x, int y, KitHandle image, int transparent);
// The rectangle (srcX, srcY, width, height) of the image with its top-left at (x, y).
int Gfx_DrawImageRect(int x, int y, int srcX, int srcY, int width, int height, KitHandle image,
                      int transparent);
// Stretched to the rectangle; x2 < x1 or y2 < y1 mirrors the image.
int Gfx_DrawImageStretched(int x1, int y1, int x2, int y2, KitHandle image, int transparent);
int Gfx_DrawImageStretchedF(float x1, float y1, float x2, float y2, KitHandle image, int transparent);
// The image's centre at (x, y), zoomed by scale, turned by angle radians (clockwise on screen).
int Gfx_DrawImageRotated(double x, double y, double scale, double angle, KitHandle image, int transparent,
                         int flipX = 0, int flipY = 0);
// The image point (originX, originY) at (x, y), zoomed by scaleX and scaleY,
// then turned about it. A flip mirrors the image inside its own rectangle.
int Gfx_DrawImageRotated3(double x, double y, int originX, int originY, double scaleX, double scaleY,
                          double angle, KitHandle image, int transparent, int flipX, int flipY);
// As Gfx_DrawImageRotated3 for the rectangle (srcX, srcY, width, height) of the image.
int Gfx_DrawImageRectRotated(int x, int y, int srcX, int srcY, int width, int height, int originX,
                             int originY, double scaleX, double scaleY, double angle, KitHandle image,
                             int transparent);
// The image mapped projectively onto four corners given top-left, top-right,
// bottom-left, bottom-right. A quad that is not convex is drawn as two triangles.
int Gfx_DrawImageQuadF(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       KitHandle image, int transparent);
// Fills the rectangle by repeating the image: image point (offsetX, offsetY)
// lies at (x1, y1), the pattern zoomed by scale and turned by angle radians about (x1, y1).
int Gfx_DrawImageTiled(int x1, int y1, int x2, int y2, int offsetX, int offsetY, double scale, double angle,
                       KitHandle image, int transparent);
// Draws the image at (x, y) where the transition image (stretched to the
// image's size) is bright against the threshold: 0 draws it whole, 255
// draws nothing; borderRange is the width of the soft edge in brightness levels.
int Gfx_DrawImageTransition(int x, int y, KitHandle image, KitHandle transitionImage, int threshold,
                            int borderRange = 64);

// --- Screen mask: one value per screen pixel, 0 open, 1 closed. Draws made
// while the mask is in use change only open pixels. ---
int Gfx_CreateMaskScreen();  // screen-sized, all open
int Gfx_DeleteMaskScreen();
// 0 opens every pixel, 1 closes every pixel.
int Gfx_FillMask(int value);
// A mask image: white pixels (brightness 128 and up) are 1, the others 0. -1 on
// failure, with errno ECANCELED where the read stopped because the game is to
// end (the file may be a mask like any other).
KitHandle Gfx_LoadMask(const char* path);
// Stamps a mask image with its top-left at (x, y). Mode 0: its white pixels
// are transparent and its black ones open the mask; mode 1: its black pixels
// are transparent and its white ones close the mask.
int Gfx_DrawMask(int x, int y, KitHandle mask, int mode);
int Gfx_UseMask(int on);
int Gfx_GetMaskSize(KitHandle mask, int* width, int* height);
int Gfx_DeleteAllMasks();

// --- Replaying the frame's drawing ---
// Drawing calls are recorded and drawn when something reads the frame
// (presenting it included): on the calling thread, or, for a heavy list, in
// horizontal bands that worker threads share with it; the frame is the same
// for every band count. Draws what is recorded so far.
int Gfx_FinishDrawing();
// The number of bands: 0 lets the measured cost of recent lists decide (one
// for a light list, up to one for each processor, at most 8, for a heavy
// one), any other number draws every list in that many. The
// ENGINE_DRAW_BANDS environment variable sets the starting value. Returns
// the setting it replaces.
int Gfx_SetDrawBands(int bands);
// The most bands a heavy list is drawn in.
int Gfx_DrawBands();

// --- Reading the frame (tests and screenshots) ---
// The screen as it is now, without presenting: 0xAARRGGBB, alpha 255.
std::vector<uint32_t> Gfx_ReadScreenPixels(int* width, int* height);
uint32_t Gfx_GetScreenPixel(int x, int y);
