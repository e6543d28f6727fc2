/*
 * Builds the libjpeg function table once, pairing each listed name with its member, and has
 * OptionalLibrary_Table fill it from the library.
 */
#include "platform/jpeg_library.h"

#include "platform/optional_library.h"

const JpegLibrary* Jpeg_Library() {
    static JpegLibrary& t = *new JpegLibrary();
    static const platform::LibrarySymbol kSymbols[] = {
#define ENGINE_JPEG_SYMBOL(name) {#name, reinterpret_cast<void**>(&t.name)},
        ENGINE_JPEG_FUNCTIONS(ENGINE_JPEG_SYMBOL)
#undef ENGINE_JPEG_SYMBOL
    };
    return platform::OptionalLibrary_Table(OptionalLibrary::Jpeg, t, kSymbols);
}
