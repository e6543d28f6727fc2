// Fonts: a default font and up to 256 font handles, drawn with FreeType from
// installed faces (found through fontconfig) and from the game's own font
// files. Texts are UTF-8; colours come from Gfx_GetColor. Drawing obeys the
// blend mode, brightness and mask of Gfx_. Calls before the platform starts or
// after it ends do nothing and return -1, but for the message boxes' text.
//
// Font types: 0 plain, 1 outlined, 2 anti-aliased, 3 anti-aliased and
// outlined, 18-21 and 34-35 anti-aliased (the odd ones outlined); other types
// draw as 0. Thickness 0-9: from 7 up the strokes are made bolder. A face of
// the original platform ("MS Gothic", "ＭＳ ゴシック", "Meiryo", "Yu Gothic UI",
// "Arial", ...) is drawn with an installed face of the same script (a serif
// one for a Mincho); an unknown face is drawn with the default Japanese face.
// A character the face lacks is drawn by an installed face that has it. The
// size is the face's cell, ascent plus descent as Windows takes them; a face
// that stands in for one of the original platform draws at the em that face
// has, and a face that draws what another lacks at the other's em.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/handles/handles.h"

// Character sets are accepted for every call and do not change the drawing.
int Fnt_SetDefaultFace(const char* face, int charset);
int Fnt_SetDefaultSize(int size);
// The default font's size in pixels; -1 when the platform is not running.
int Fnt_GetDefaultSize();
int Fnt_SetDefaultThickness(int thickness);
int Fnt_SetDefaultType(int type);
// -1 (or a null or empty face) takes the default of each value; outlineWidth
// is the width of the outline of the outlined types (-1: 1). A new font
// handle, or -1 when 256 exist or the size is not 1-512.
KitHandle Fnt_CreateHandle(const char* face, int size, int thickness, int type, int charset = -1,
                           int outlineWidth = -1);
int Fnt_DeleteHandle(KitHandle font);
// Deletes every font handle.
int Fnt_InitAll();
// Whether the face is installed, registered from a game file, or a face of
// the original platform whose replacement is installed.
bool Fnt_FaceExists(const char* face, int charset);
// Width in pixels of the text drawn unscaled.
int Fnt_GetStringWidth(std::string_view text);
int Fnt_GetStringWidthHandle(std::string_view text, KitHandle font);
// The text with its cell's top-left at (x, y); the outline colour serves the outlined types.
// Colour glyphs (emoji) keep their own colours, but in a silhouette (a
// shadow) are drawn in the text's colour as every glyph is.
int Fnt_DrawString(int x, int y, std::string_view text, uint32_t colour, uint32_t edgeColour = 0);
int Fnt_DrawStringHandle(int x, int y, std::string_view text, uint32_t colour, KitHandle font,
                         uint32_t edgeColour = 0, bool silhouette = false);
// Draws into pixels that the caller owns (opaque 0xAARRGGBB, width x height,
// no row padding), the cell's top-left at (x, y), clipped to them. The draw
// state of Gfx_ (target, blend mode, brightness, mask) plays no part: this
// paints the engine's own windows beside the game screen.
int Fnt_DrawStringToPixels(uint32_t* argb, int width, int height, int x, int y, std::string_view text,
                           uint32_t colour, KitHandle font);
// The text of the engine's own message boxes, in the face the system's boxes
// have (anti-aliased, size in pixels), drawn into pixels as above. These work
// whether or not the platform runs, as a box may come before the start; -1
// when no face is installed.
int Fnt_GetWindowTextWidth(std::string_view text, int size);
int Fnt_DrawWindowText(uint32_t* argb, int width, int height, int x, int y, std::string_view text,
                       uint32_t colour, int size);
// How many characters of the text (control characters aside) no installed
// face has; -1 when no face is installed.
int Fnt_WindowFacesLack(std::string_view text, int size);
// The same for the default font; -1 also when the platform is not running.
int Fnt_FacesLack(std::string_view text);
// Laid out from (x, y) and zoomed by the rates about (x, y).
int Fnt_DrawStringScaledHandle(double x, double y, double scaleX, double scaleY, std::string_view text,
                               uint32_t colour, KitHandle font, uint32_t edgeColour = 0,
                               bool silhouette = false);
// Laid out and zoomed as above, then turned by angle radians (clockwise on
// screen) about its own point (centreX, centreY), which stays where it was.
int Fnt_DrawStringRotatedHandle(int x, int y, double scaleX, double scaleY, double centreX, double centreY,
                                double angle, std::string_view text, uint32_t colour, KitHandle font,
                                uint32_t edgeColour = 0, bool silhouette = false);
// printf formatting, drawn in the default font.
int Fnt_DrawFormatString(int x, int y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The original's glyph-cache option; nothing to set here.
void Fnt_SetCacheOption();
// 1 for a live font handle: its glyphs are always drawable; 0 otherwise.
int Fnt_GetHandleFlag(KitHandle font);
int Fnt_IsHandleValid(KitHandle font);
// Registers the faces of a font file that FreeType reads, whatever its name
// (.ttf, .ttc, .otf, a Windows bitmap font's .fnt, X11's .pcf), read through
// the file layer, for this process only; the number of faces, or -1. The
// file is held while its faces are registered or used, in the total of font
// files held and in the budget of images held: a file past kMaxFontFileBytes,
// or past the room those totals leave, is not read and gives -1. At most
// kMaxFontFileFaces faces of a file are registered, kMaxFontFaces of all
// files, and none once SIGINT, SIGTERM or SIGHUP came; a face whose character map
// is past kMaxFontCharacterMaps, kMaxFontCharacterMapBytes or
// kMaxFontMappedCharacters is not. Of several faces of one name, text is
// drawn with the upright one of the weight nearest the regular one, bold
// text (a thickness of 7 or more) with the one nearest the bold weight.
int Fnt_AddPrivateFontFile(const char* path);
int Fnt_RemovePrivateFontFile(const char* path);
