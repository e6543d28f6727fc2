/*
 * Lists each libtiff function name beside its slot in one lasting TiffLibrary and hands both to
 * the optional-library loader.
 */
#include "platform/tiff_library.h"

#include "platform/optional_library.h"

const TiffLibrary* Tiff_Library() {
    static TiffLibrary& t = *new TiffLibrary();
    static const platform::LibrarySymbol kSymbols[] = {
#define ENGINE_TIFF_SYMBOL(name) {#name, reinterpret_cast<void**>(&t.name)},
        ENGINE_TIFF_FUNCTIONS(ENGINE_TIFF_SYMBOL)
#undef ENGINE_TIFF_SYMBOL
    };
    return platform::OptionalLibrary_Table(OptionalLibrary::Tiff, t, kSymbols);
}
