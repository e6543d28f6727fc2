#include "platform/font_libraries.h"

#include "platform/optional_library.h"

#define ENGINE_FONT_LIBRARY_SYMBOL(name) {#name, reinterpret_cast<void**>(&t.name)},

const FreeTypeLibrary* FreeType_Library() {
    static FreeTypeLibrary& t = *new FreeTypeLibrary();
    static const platform::LibrarySymbol kSymbols[] = {ENGINE_FREETYPE_FUNCTIONS(ENGINE_FONT_LIBRARY_SYMBOL)};
    return platform::OptionalLibrary_Table(OptionalLibrary::FreeType, t, kSymbols);
}

const FontConfigLibrary* FontConfig_Library() {
    static FontConfigLibrary& t = *new FontConfigLibrary();
    static const platform::LibrarySymbol kSymbols[] = {
        ENGINE_FONTCONFIG_FUNCTIONS(ENGINE_FONT_LIBRARY_SYMBOL)};
    return platform::OptionalLibrary_Table(OptionalLibrary::FontConfig, t, kSymbols);
}

#undef ENGINE_FONT_LIBRARY_SYMBOL
