// JPEG through libjpeg, read from memory (RGB, grey and Adobe CMYK) and
// written to memory (RGB).
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

// jpeglib.h needs size_t and FILE declared first, and jerror.h jpeglib.h.
#include <jpeglib.h>

#include <jerror.h>

#include "platform/images/image_formats.h"

namespace platform::gfx {
namespace {

// The manager must stay the first member, so that the library's err pointer, which points at it,
// can be cast back to the whole JpegError in the callbacks.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    bool truncated = false;  // as it was read
};

// The library treats error_exit as never returning; this jumps back to the setjmp in DecodeJpeg or
// EncodeJpeg, which destroys the codec state there.
void jpegErrorExit(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// A negative level is a warning. Only the early-end warning is kept, and every other message is
// dropped unprinted.
void jpegMessage(j_common_ptr info, int level) {
    // A file that ends early is decoded with made-up data; we refuse it.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegError*>(info->err)->truncated = true;
}

}  // namespace

// Reads the header, checks the size against the byte count, allocates the output and one scanline,
// then converts each row to opaque 0xFFRRGGBB. False on any library error, unexpected layout or
// truncation.
bool DecodeJpeg(const uint8_t* data, size_t size, PixelBuffer* out) {
    jpeg_decompress_struct info;
    JpegError error;
    std::vector<uint8_t> row;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // With CMYK output, libjpeg converts YCCK to CMYK, so both kinds arrive as four bytes per
    // pixel.
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The row is made before the decoder starts, so that no allocation
    // failure can leave the decoder's own memory behind.
    const auto rowMade = [&] {
        try {
            // Four bytes per pixel fits CMYK. RGB rows use three of them.
            row.resize(static_cast<size_t>(info.image_width) * 4);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    };
    if (!DecodedSizeIsPlausible(info.image_width, info.image_height, size) ||
        !AllocateDecoded(out, info.image_width, info.image_height) || !rowMade()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    int channels = info.output_components;
    // Any other channel count or width would not match how each row is read and sized, so these
    // fail through the same jump as library errors.
    if ((channels != 3 && channels != 4) || info.output_width != info.image_width) longjmp(error.jump, 1);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        unsigned y = info.output_scanline;
        if (jpeg_read_scanlines(&info, rows, 1) != 1) longjmp(error.jump, 1);
        uint32_t* dst = &out->pixels[static_cast<size_t>(y) * out->width];
        for (unsigned x = 0; x < info.output_width; ++x) {
            const uint8_t* p = &row[static_cast<size_t>(x) * channels];
            uint32_t r, g, b;
            if (cmyk) {
                // Adobe writes CMYK inverted: each byte is already 255 - ink.
                r = p[0] * p[3] / 255;
                g = p[1] * p[3] / 255;
                b = p[2] * p[3] / 255;
            } else {
                r = p[0];
                g = p[1];
                b = p[2];
            }
            dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Checked only after the decoder is destroyed, so a truncated file still frees everything
    // before failing.
    if (error.truncated) return false;
    FinishDecoded(out, false);
    return true;
}

// Rows are packed RGB at width * 3 bytes each. jpeg_mem_dest allocates and grows the buffer, which
// is copied into out and then freed.
bool EncodeJpeg(const uint8_t* rows, int width, int height, int quality, std::vector<uint8_t>* out) {
    jpeg_compress_struct info;
    JpegError error;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        // The buffer may still be null if the error came before jpeg_mem_dest; free of null does
        // nothing.
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // For a width of 100, scanline 2 starts at byte 2 * 100 * 3 = 600.
        JSAMPROW row[1] = {const_cast<uint8_t*>(rows) + static_cast<size_t>(info.next_scanline) * width * 3};
        jpeg_write_scanlines(&info, row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out->assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

}  // namespace platform::gfx
