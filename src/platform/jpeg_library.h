// libjpeg, opened when the first JPEG image is read or written: the functions
// the engine calls, as a table. The header gives only the types and
// constants; its creation macros name the versioned functions listed here.
#pragma once

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#define ENGINE_JPEG_FUNCTIONS(X) \
    X(jpeg_std_error)            \
    X(jpeg_CreateDecompress)     \
    X(jpeg_destroy_decompress)   \
    X(jpeg_mem_src)              \
    X(jpeg_read_header)          \
    X(jpeg_start_decompress)     \
    X(jpeg_read_scanlines)       \
    X(jpeg_finish_decompress)    \
    X(jpeg_CreateCompress)       \
    X(jpeg_destroy_compress)     \
    X(jpeg_mem_dest)             \
    X(jpeg_set_defaults)         \
    X(jpeg_set_quality)          \
    X(jpeg_start_compress)       \
    X(jpeg_write_scanlines)      \
    X(jpeg_finish_compress)

struct JpegLibrary {
#define ENGINE_JPEG_MEMBER(name) decltype(&::name) name = nullptr;
    ENGINE_JPEG_FUNCTIONS(ENGINE_JPEG_MEMBER)
#undef ENGINE_JPEG_MEMBER
};

// Opens the library at the first call; null when it is missing
// (OptionalLibrary_Failure says why).
const JpegLibrary* Jpeg_Library();
