/*
 * Loads FreeType and fontconfig on demand. Each loader pairs every function name in its X-macro
 * list with the matching member of its table and returns what OptionalLibrary_Table gives for
 * them. FreeType() and FontConfig() read the same tables through LibraryTable but load nothing.
 */
#include "platform/font_libraries.h"

#include "platform/optional_library.h"

using platform::LibraryTable;

// Expands each name to {"name", address of t's member of that name}, so the lists and the table
// members stay in step.
#define ENGINE_FONT_LIBRARY_SYMBOL(name) {#name, reinterpret_cast<void**>(&t.name)},

const FreeTypeLibrary* FreeType_Library() {
    FreeTypeLibrary& t = LibraryTable<FreeTypeLibrary>();
    static const platform::LibrarySymbol kSymbols[] = {ENGINE_FREETYPE_FUNCTIONS(ENGINE_FONT_LIBRARY_SYMBOL)};
    return platform::OptionalLibrary_Table(OptionalLibrary::FreeType, t, kSymbols);
}

const FontConfigLibrary* FontConfig_Library() {
    FontConfigLibrary& t = LibraryTable<FontConfigLibrary>();
    static const platform::LibrarySymbol kSymbols[] = {
        ENGINE_FONTCONFIG_FUNCTIONS(ENGINE_FONT_LIBRARY_SYMBOL)};
    return platform::OptionalLibrary_Table(OptionalLibrary::FontConfig, t, kSymbols);
}

#undef ENGINE_FONT_LIBRARY_SYMBOL

const FreeTypeLibrary& FreeType() {
    return LibraryTable<FreeTypeLibrary>();
}

const FontConfigLibrary& FontConfig() {
    return LibraryTable<FontConfigLibrary>();
}
