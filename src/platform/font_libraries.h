// FreeType and fontconfig, opened when the first font is made: the functions
// the engine calls, as tables. The headers give only the types and
// constants. Without FreeType no text is drawn; without fontconfig only the
// game's own font files are found.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H

#define ENGINE_FREETYPE_FUNCTIONS(X) \
    X(FT_Init_FreeType)              \
    X(FT_New_Face)                   \
    X(FT_New_Memory_Face)            \
    X(FT_Done_Face)                  \
    X(FT_Select_Charmap)             \
    X(FT_Request_Size)               \
    X(FT_Set_Pixel_Sizes)            \
    X(FT_Select_Size)                \
    X(FT_Get_Char_Index)             \
    X(FT_Load_Glyph)                 \
    X(FT_Outline_Embolden)           \
    X(FT_Render_Glyph)               \
    X(FT_Get_Sfnt_Name_Count)        \
    X(FT_Get_Sfnt_Name)

#define ENGINE_FONTCONFIG_FUNCTIONS(X) \
    X(FcInit)                          \
    X(FcFini)                          \
    X(FcPatternCreate)                 \
    X(FcPatternDestroy)                \
    X(FcPatternAddString)              \
    X(FcPatternGetString)              \
    X(FcPatternGetInteger)             \
    X(FcNameParse)                     \
    X(FcConfigSubstitute)              \
    X(FcDefaultSubstitute)             \
    X(FcFontMatch)

#define ENGINE_FONT_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
struct FreeTypeLibrary {
    ENGINE_FREETYPE_FUNCTIONS(ENGINE_FONT_LIBRARY_MEMBER)
};
struct FontConfigLibrary {
    ENGINE_FONTCONFIG_FUNCTIONS(ENGINE_FONT_LIBRARY_MEMBER)
};
#undef ENGINE_FONT_LIBRARY_MEMBER

// Each opens its library at the first call; null when it is missing
// (OptionalLibrary_Failure says why).
const FreeTypeLibrary* FreeType_Library();
const FontConfigLibrary* FontConfig_Library();
// The tables of opened libraries: only after the call above gave one.
const FreeTypeLibrary& FreeType();
const FontConfigLibrary& FontConfig();
