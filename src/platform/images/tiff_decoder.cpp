// TIFF through the TIFF library, loaded on first use, read from memory.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/images/image_formats.h"
#include "platform/libraries/tiff_library.h"

namespace platform::gfx {
namespace {

// In-memory stream that the client callbacks share through the handle: data and size stay fixed,
// and at is the read position, which tiffSeek keeps within 0..size.
struct TiffMemory {
    const uint8_t* data;
    toff_t size;
    toff_t at;
};

// Copies at most the bytes left after the position, so a position at or past the end yields 0;
// e.g. size 100, at 90 and n 32 copy 10 bytes and move at to 100.
tsize_t tiffRead(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<TiffMemory*>(h);
    if (n < 0) return 0;
    toff_t count = std::min<toff_t>(static_cast<toff_t>(n), m->at < m->size ? m->size - m->at : 0);
    std::memcpy(buf, m->data + m->at, count);
    m->at += count;
    return static_cast<tsize_t>(count);
}
// The stream is opened read-only, so writing reports 0 bytes.
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) {
    return 0;
}
// Any whence other than SEEK_SET or SEEK_CUR counts from size; a target past the end returns -1
// and leaves the position where it was.
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<TiffMemory*>(h);
    uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : m->size;
    uint64_t to = base + off;
    if (to > m->size) return static_cast<toff_t>(-1);
    m->at = to;
    return m->at;
}
int tiffClose(thandle_t) {
    return 0;
}
toff_t tiffSize(thandle_t h) {
    return static_cast<TiffMemory*>(h)->size;
}
// Returning 0 tells libtiff the data cannot be mapped, so every read goes through tiffRead.
int tiffMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void tiffUnmap(thandle_t, tdata_t, toff_t) {}

}  // namespace

bool DecodeTiff(const uint8_t* data, size_t size, PixelBuffer* out) {
    // The reader is loaded by the first TIFF image; without it the image is not read.
    const TiffLibrary* tiff = Tiff_Library();
    if (!tiff) return false;
    // Runs once per process, on the first call that finds the library; null handlers keep libtiff
    // from printing errors and warnings.
    static const bool quiet = [tiff] {
        tiff->TIFFSetErrorHandler(nullptr);
        tiff->TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)quiet;
    // memory must outlive tif, because the callbacks read it until TIFFClose.
    TiffMemory memory{data, size, 0};
    TIFF* tif = tiff->TIFFClientOpen("memory", "rm", &memory, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                     tiffSize, tiffMap, tiffUnmap);
    if (!tif) return false;
    // TIFFGetField leaves a value untouched when its tag is missing, so w and h then stay 0.
    uint32_t w = 0, h = 0;
    uint16_t extra = 0, *extraTypes = nullptr;
    tiff->TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    tiff->TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // The defaulted read gives 0 extra samples when the tag is absent; that count decides hasAlpha
    // below.
    tiff->TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    bool ok = DecodedSizeIsPlausible(w, h, size) && AllocateDecoded(out, w, h);
    char message[1024];
    if (ok) ok = tiff->TIFFRGBAImageOK(tif, message) != 0;
    // Fills the w by h raster in out->pixels from the top row down; the final 1 stops at the first
    // error.
    if (ok) ok = tiff->TIFFReadRGBAImageOriented(tif, w, h, out->pixels.data(), ORIENTATION_TOPLEFT, 1) != 0;
    // Closed on every path once opened, before the result is acted on.
    tiff->TIFFClose(tif);
    if (!ok) return false;
    // The raster holds premultiplied ABGR.
    for (uint32_t& p : out->pixels)
        p = (TIFFGetA(p) << 24) | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p);
    // The loop above turns ABGR into ARGB, e.g. opaque red 0xFF0000FF becomes 0xFFFF0000; any
    // extra sample counts as alpha, and without one each pixel's top byte is forced to 0xFF.
    out->hasAlpha = extra > 0;
    if (!out->hasAlpha)
        for (uint32_t& p : out->pixels)
            p |= 0xFF000000u;
    return true;
}

}  // namespace platform::gfx
