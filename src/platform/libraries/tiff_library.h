// libtiff, opened when the first TIFF image is read
// (platform/libraries/optional_library.h).
#pragma once

#include <tiffio.h>

#include "platform/libraries/optional_library.h"

// Each libtiff function the image reader calls; setting the error and warning handlers goes
// through the table too.
#define ENGINE_TIFF_FUNCTIONS(X) \
    X(TIFFSetErrorHandler)       \
    X(TIFFSetWarningHandler)     \
    X(TIFFClientOpen)            \
    X(TIFFClose)                 \
    X(TIFFGetField)              \
    X(TIFFGetFieldDefaulted)     \
    X(TIFFRGBAImageOK)           \
    X(TIFFReadRGBAImageOriented)

// Tiff_Library() gives null when libtiff or any listed function is missing, and
// OptionalLibrary_Failure then says which.
ENGINE_LIBRARY_TABLE(Tiff, ENGINE_TIFF_FUNCTIONS)
#include "platform/libraries/tiff_library_other_functions.h"
