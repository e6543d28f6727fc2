// libtiff, opened when the first TIFF image is read: the functions the engine
// calls, as a table. The header gives only the types and constants.
#pragma once

#include <tiffio.h>

#define ENGINE_TIFF_FUNCTIONS(X) \
    X(TIFFSetErrorHandler)       \
    X(TIFFSetWarningHandler)     \
    X(TIFFClientOpen)            \
    X(TIFFClose)                 \
    X(TIFFGetField)              \
    X(TIFFGetFieldDefaulted)     \
    X(TIFFRGBAImageOK)           \
    X(TIFFReadRGBAImageOriented)

struct TiffLibrary {
#define ENGINE_TIFF_MEMBER(name) decltype(&::name) name = nullptr;
    ENGINE_TIFF_FUNCTIONS(ENGINE_TIFF_MEMBER)
#undef ENGINE_TIFF_MEMBER
};

// Opens the library at the first call; null when it is missing
// (OptionalLibrary_Failure says why).
const TiffLibrary* Tiff_Library();
