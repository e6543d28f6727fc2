#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/size_limits.h"
#include "platform/graphics/gfx.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/images/img.h"
#include "platform/libraries/optional_library.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "support/fixture_files.h"
#include "support/headless_platform.h"
#include "support/image_writer.h"
#include "support/temp_folder.h"
#include "support/theora_writer.h"

namespace {

class Images : public ::testing::Test {
  protected:
    void SetUp() override {
        Win_SetScreenMode(16, 12, 32, 60);
        platform_ = std::make_unique<HeadlessPlatform>();
        ASSERT_TRUE(platform_->Started());
    }
    void TearDown() override { platform_.reset(); }

    static KitHandle Load(const std::vector<uint8_t>& bytes) {
        return Img_LoadFromMemory(bytes.data(), bytes.size());
    }
    static std::vector<uint32_t> Pixels(KitHandle image, int* w = nullptr, int* h = nullptr) {
        std::vector<uint32_t> out;
        EXPECT_EQ(Img_ReadPixels(image, &out, w, h), 0);
        return out;
    }
    // Four colours, one per quarter of a 4 x 4 image.
    static std::vector<uint32_t> Quarters() {
        std::vector<uint32_t> px(16);
        const uint32_t c[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                px[y * 4 + x] = c[(y / 2) * 2 + x / 2];
        return px;
    }

    std::unique_ptr<HeadlessPlatform> platform_;
    TempFolder folder_;
};

// libtiff is opened by the first TIFF image: without it TIFF images are
// refused as unreadable while the other formats load, and with it back they
// load.
TEST_F(Images, AMissingTiffLibraryRefusesOnlyTiffImages) {
    if (!kLibrariesOpenedOnFirstUse) GTEST_SKIP() << "the build links libtiff";
    const std::vector<uint32_t> px(16, 0xFF336699u);
    const std::vector<uint8_t> tiff = MakeTiff(4, 4, px);
    OptionalLibrary_SetFileName(OptionalLibrary::Tiff, "libengine-test-missing-image-reader.so.1");
    EXPECT_EQ(Load(tiff), -1);
    EXPECT_NE(OptionalLibrary_Failure(OptionalLibrary::Tiff).find("libengine-test-missing-image-reader.so.1"),
              std::string::npos);
    EXPECT_GT(Load(MakeBmp(4, 4, px)), 0);
    OptionalLibrary_SetFileName(OptionalLibrary::Tiff, "");
    EXPECT_GT(Load(tiff), 0);
}

TEST_F(Images, EveryFormatLoadsItsPixels) {
    std::vector<uint32_t> colours = Quarters();
    colours[5] = 0x80123456u;
    // A grey of its own in each quarter, and one pixel half transparent.
    std::vector<uint32_t> greys(16);
    for (int i = 0; i < 16; ++i)
        greys[i] = 0xFF000000u | (0x20u + 0x40u * ((i / 8) * 2 + (i % 4) / 2)) * 0x010101u;
    greys[5] = 0x80404040u;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool alpha;
        const std::vector<uint32_t>& px;
    };
    const Case cases[] = {
        {"tga24", MakeTga(4, 4, colours, false), false, colours},
        {"tga32", MakeTga(4, 4, colours, true), true, colours},
        {"tga-rle", MakeTga(4, 4, colours, true, true), true, colours},
        {"tga grey-alpha top-down", MakeGreyAlphaTga(4, 4, greys, false, true), true, greys},
        {"tga grey-alpha bottom-up", MakeGreyAlphaTga(4, 4, greys, false, false), true, greys},
        {"tga grey-alpha run-length top-down", MakeGreyAlphaTga(4, 4, greys, true, true), true, greys},
        {"tga grey-alpha run-length bottom-up", MakeGreyAlphaTga(4, 4, greys, true, false), true, greys},
        {"bmp", MakeBmp(4, 4, colours), false, colours},
        {"tiff", MakeTiff(4, 4, colours), false, colours},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t>& px = c.px;
        KitHandle image = Load(c.bytes);
        ASSERT_GT(image, 0) << c.name;
        int w = 0, h = 0;
        EXPECT_EQ(Img_GetSize(image, &w, &h), 0);
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 4);
        std::vector<uint32_t> got = Pixels(image);
        for (int i = 0; i < 16; ++i) {
            uint32_t want = c.alpha ? px[i] : (px[i] | 0xFF000000u);
            if (c.alpha && i == 5) {
                // Premultiplied storage keeps the colour within rounding.
                EXPECT_EQ(got[i] >> 24, 0x80u) << c.name;
                for (int s = 0; s < 24; s += 8)
                    EXPECT_NEAR(int((got[i] >> s) & 255), int((want >> s) & 255), 2) << c.name;
                continue;
            }
            EXPECT_EQ(got[i], want) << c.name << " pixel " << i;
        }
    }
}

// A BMP of the layout given, byte by byte: the masks go after a 40-byte
// header or into a longer one, the palette (B, G, R entries of the 0xRRGGBB
// given) after them, then the pixel bytes as stored.
std::vector<uint8_t> BmpFile(uint32_t header, int width, int height, uint16_t bits, uint32_t compression,
                             const std::vector<uint32_t>& masks, std::vector<uint32_t> palette,
                             const std::vector<uint8_t>& pixels) {
    // A core header has no count of colours: its palette has them all.
    if (header == 12 && bits <= 8) palette.resize(size_t{1} << bits);
    const size_t entry = header == 12 ? 3 : 4;
    const size_t masksAfter = header == 40 ? masks.size() * 4 : 0;
    const size_t offset = 14 + header + masksAfter + palette.size() * entry;
    std::vector<uint8_t> f(offset);
    const auto put = [&f](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, static_cast<uint32_t>(offset + pixels.size()), 4);
    put(10, static_cast<uint32_t>(offset), 4);
    put(14, header, 4);
    if (header == 12) {
        put(18, width, 2);
        put(20, static_cast<uint16_t>(height), 2);
        put(22, 1, 2);
        put(24, bits, 2);
    } else {
        put(18, width, 4);
        put(22, static_cast<uint32_t>(height), 4);
        put(26, 1, 2);
        put(28, bits, 2);
        put(30, compression, 4);
        put(34, static_cast<uint32_t>(pixels.size()), 4);
        put(46, static_cast<uint32_t>(palette.size()), 4);
    }
    for (size_t i = 0; i < masks.size(); ++i)
        put(54 + 4 * i, masks[i], 4);
    for (size_t i = 0; i < palette.size(); ++i)
        put(14 + header + masksAfter + i * entry, palette[i], 3);
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

// Every kind of BMP row: palettes of 1, 4 and 8 bits under both headers,
// run-length rows with their escapes, 16 and 32 bits plain and through
// masks, alpha read or not. Each is 2 x 2, read back from the top.
TEST_F(Images, BmpLayoutsLoadTheirPixels) {
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, grey = 0xFF808080u;
    const std::vector<uint32_t> palette = {red, green, blue, grey};
    const std::vector<uint32_t> quarters = {red, green, blue, grey};
    // Blue and grey below, red and green above; stored bottom-up.
    const std::vector<uint8_t> bgra = {0xFF, 0, 0, 0, 0x80, 0x80, 0x80, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0};
    std::vector<uint8_t> bgraOneClear = bgra;
    for (size_t i = 3; i < bgra.size(); i += 4)
        bgraOneClear[i] = i == 15 ? 0 : 0xFF;
    const std::vector<uint32_t> argbMasks = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> px;
    };
    const Case cases[] = {
        {"core header, 4 bits", BmpFile(12, 2, 2, 4, 0, {}, palette, {0x23, 0, 0, 0, 0x01, 0, 0, 0}),
         quarters},
        {"core header, 8 bits", BmpFile(12, 2, 2, 8, 0, {}, palette, {2, 3, 0, 0, 0, 1, 0, 0}), quarters},
        {"1 bit, top-down",
         BmpFile(40, 2, -2, 1, 0, {}, {red, green}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}),
         {red, green, green, red}},
        {"4 bits", BmpFile(40, 2, 2, 4, 0, {}, palette, {0x23, 0, 0, 0, 0x01, 0, 0, 0}), quarters},
        // Two runs, the end of a row, three pixels given one by one (the
        // third past the image) and a padding byte, the end.
        {"8 bits run-length",
         BmpFile(40, 2, 2, 8, 1, {}, palette, {1, 2, 1, 3, 0, 0, 0, 3, 0, 1, 1, 0, 0, 1}), quarters},
        // A run of two pixels, the end of a row, a move one right, a run of
        // one: the pixel passed over stays black.
        {"4 bits run-length",
         BmpFile(40, 2, 2, 4, 2, {}, palette, {2, 0x23, 0, 0, 0, 2, 1, 0, 1, 0x10, 0, 1}),
         {0xFF000000u, green, blue, grey}},
        {"16 bits, 5-5-5",
         BmpFile(40, 2, 2, 16, 0, {}, {}, {0x1F, 0, 0x10, 0x42, 0, 0x7C, 0xE0, 0x03}),
         {red, green, blue, 0xFF848484u}},
        {"16 bits, 5-6-5 masks",
         BmpFile(40, 2, 2, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {0x1F, 0, 0x10, 0x84, 0, 0xF8, 0xE0, 0x07}),
         {red, green, blue, 0xFF848284u}},
        {"32 bits, no alpha set", BmpFile(40, 2, 2, 32, 0, {}, {}, bgra), quarters},
        {"32 bits, alpha", BmpFile(40, 2, 2, 32, 0, {}, {}, bgraOneClear), {red, 0, blue, grey}},
        {"32 bits, masks with alpha in a longer header",
         BmpFile(108, 2, 2, 32, 3, argbMasks, {}, bgraOneClear),
         {red, 0, blue, grey}},
        // R, G, B in byte order, the fourth byte unused.
        {"32 bits, masks without alpha",
         BmpFile(40, 2, 2, 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, {},
                 {0, 0, 0xFF, 0, 0x80, 0x80, 0x80, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0}),
         quarters},
    };
    for (const Case& c : cases) {
        KitHandle image = Load(c.bytes);
        ASSERT_GT(image, 0) << c.name;
        int w = 0, h = 0;
        EXPECT_EQ(Pixels(image, &w, &h), c.px) << c.name;
        EXPECT_EQ(w, 2) << c.name;
        EXPECT_EQ(h, 2) << c.name;
        Sys_DeleteHandle(image);
    }
}

TEST_F(Images, PngAndJpegRoundTrips) {
    std::vector<uint32_t> px = Quarters();
    px[0] = 0x40FF8000u;
    KitHandle image = Load(MakeTga(4, 4, px, true));
    std::string png = folder_ / "shot.png";
    ASSERT_EQ(Img_SaveImagePng(image, png.c_str()), 0);
    EXPECT_EQ(folder_.Read("shot.png").substr(1, 3), "PNG");
    KitHandle back = Img_LoadFile(png.c_str());
    ASSERT_GT(back, 0);
    std::vector<uint32_t> a = Pixels(image), b = Pixels(back);
    EXPECT_EQ(a, b);

    // The screen as JPEG of quality 95: flat quarters survive closely.
    Win_SetScreenMode(16, 16, 32, 60);
    Gfx_SetBlendMode(0, 255);
    Gfx_DrawImageStretched(0, 0, 16, 16, Load(MakeTga(4, 4, Quarters(), false)), 0);
    std::string jpeg = folder_ / "sub\\screen.jpg";
    std::filesystem::create_directories(folder_ / "sub");
    ASSERT_EQ(Img_SaveScreenJpeg(jpeg.c_str()), 0);
    EXPECT_TRUE(folder_.Exists("sub/screen.jpg"));
    KitHandle photo = Img_LoadFile((folder_ / "sub/screen.jpg").c_str());
    ASSERT_GT(photo, 0);
    int w = 0, h = 0;
    std::vector<uint32_t> got = Pixels(photo, &w, &h);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 16);
    std::vector<uint32_t> screen = Gfx_ReadScreenPixels(nullptr, nullptr);
    for (int y = 2; y < 16; y += 8)
        for (int x = 2; x < 16; x += 8)
            for (int s = 0; s < 24; s += 8)
                EXPECT_NEAR(int((got[y * 16 + x] >> s) & 255), int((screen[y * 16 + x] >> s) & 255), 6);
}

// Every layout at 8 and 16 bits, plain and interlaced, with no colour chunk
// (as paint programs write 16-bit files): each sample reads as it stands,
// 16-bit ones rounded to 8 bits, on a size that leaves every interlace pass
// a part column and row.
TEST_F(Images, PngOfEveryLayoutAndDepthReadsItsSamples) {
    constexpr int kSide = 11;
    for (int channels = 1; channels <= 4; ++channels)
        for (int bits : {8, 16})
            for (bool interlaced : {false, true}) {
                SCOPED_TRACE(testing::Message() << channels << " channels, " << bits << " bits"
                                                << (interlaced ? ", interlaced" : ""));
                const bool alpha = channels % 2 == 0;
                std::vector<uint16_t> samples;
                for (int y = 0; y < kSide; ++y)
                    for (int x = 0; x < kSide; ++x)
                        for (int c = 0; c < channels; ++c) {
                            // Colours differ in both bytes; alpha is whole but on a diagonal.
                            const int high = (x * 23 + y * 11 + c * 71) & 255;
                            const bool isAlpha = alpha && c == channels - 1;
                            const int v = isAlpha ? ((x == y) ? 0x4000 + x * 0x0F0F : 0xFFFF)
                                                  : high * 256 + ((x * 37 + y * 5) & 255);
                            samples.push_back(static_cast<uint16_t>(bits == 16 ? v : v >> 8));
                        }
                KitHandle image = Load(MakePng(kSide, kSide, channels, bits, samples, interlaced));
                ASSERT_GT(image, 0);
                const std::vector<uint32_t> got = Pixels(image);
                for (int i = 0; i < kSide * kSide; ++i) {
                    uint32_t want[4];
                    for (int c = 0; c < channels; ++c) {
                        const uint32_t v = samples[static_cast<size_t>(i) * channels + c];
                        want[c] = bits == 16 ? (v * 255 + 32767) / 65535 : v;
                    }
                    const uint32_t a = alpha ? want[channels - 1] : 255;
                    const uint32_t r = want[0], g = channels > 2 ? want[1] : r,
                                   b = channels > 2 ? want[2] : r;
                    const uint32_t expected = (a << 24) | (r << 16) | (g << 8) | b;
                    if (a == 255) {
                        ASSERT_EQ(got[i], expected) << "pixel " << i;
                        continue;
                    }
                    // Premultiplied storage keeps the colour within rounding.
                    ASSERT_EQ(got[i] >> 24, a) << "pixel " << i;
                    for (int s = 0; s < 24; s += 8)
                        ASSERT_NEAR(int((got[i] >> s) & 255), int((expected >> s) & 255), 2) << "pixel " << i;
                }
            }
}

// The chunk that names how samples are coded decides alike at both depths:
// no chunk, sRGB and a gamma of 1/2.2 leave half grey at 128; linear light is
// brought to the screen's gamma of 2.2.
TEST_F(Images, PngGammaReadsAlikeAtEightAndSixteenBits) {
    struct Case {
        const char* name;
        PngGamma gamma;
        uint32_t grey;
    };
    const Case cases[] = {{"no chunk", PngGamma::None, 128},
                          {"sRGB", PngGamma::Srgb, 128},
                          {"gamma 1/2.2", PngGamma::Gamma22, 128},
                          {"linear", PngGamma::Linear, 186}};
    for (const Case& c : cases)
        for (bool interlaced : {false, true})
            for (int bits : {8, 16}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", " << bits << " bits" << (interlaced ? ", interlaced" : ""));
                const std::vector<uint16_t> grey(9 * 9, bits == 16 ? 0x8080 : 0x80);
                const KitHandle image = Load(MakePng(9, 9, 1, bits, grey, interlaced, c.gamma));
                ASSERT_GT(image, 0);
                EXPECT_EQ(Pixels(image), std::vector<uint32_t>(9 * 9, 0xFF000000u | c.grey * 0x010101u));
            }
}

// The PngSuite's interlaced 16-bit images (no gamma chunk), one pixel of
// each interlace pass.
TEST_F(Images, PngSuiteInterlacedSixteenBitImagesReadTheirPixels) {
    const int points[7][2] = {{8, 16}, {12, 8}, {16, 12}, {10, 20}, {20, 18}, {17, 22}, {22, 25}};
    struct Case {
        const char* file;
        uint32_t pixels[7];
    };
    const Case cases[] = {
        {"ibasn0g16.png",
         {0xFF686868u, 0xFF7C7C7Cu, 0xFFA7A7A7u, 0xFF818181u, 0xFFD7D7D7u, 0xFFC4C4C4u, 0xFFF7F7F7u}},
        {"ibasn2c16.png",
         {0xFFBD7B00u, 0xFF9CBD00u, 0xFF7B9C00u, 0xFFAD5A00u, 0xFF5A6B3Au, 0xFF734A42u, 0xFF4A3184u}},
        {"ibasn4a16.png",
         {0x84EEEEEEu, 0x84888888u, 0xC5DBDBDBu, 0xA52E2E2Eu, 0xB5717171u, 0x94C4C4C4u, 0x63515151u}},
        {"ibasn6a16.png",
         {0x84FF7700u, 0x84BBFF00u, 0xC56DFF00u, 0xA5FF1700u, 0xB50039C6u, 0x9462009Du, 0x632800D7u}},
        {"iftbwn0g16.png",
         {0xFF8F8F8Fu, 0xFF777777u, 0xFF7E7E7Eu, 0xFF525252u, 0xFF151515u, 0xFF555555u, 0xFFEDEDEDu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> file = ReadFixture(std::string("pngsuite/") + c.file);
        ASSERT_FALSE(file.empty());
        const KitHandle image = Load(file);
        ASSERT_GT(image, 0);
        int w = 0, h = 0;
        const std::vector<uint32_t> got = Pixels(image, &w, &h);
        ASSERT_EQ(w, 32);
        ASSERT_EQ(h, 32);
        for (int i = 0; i < 7; ++i) {
            const uint32_t p = got[static_cast<size_t>(points[i][1]) * 32 + points[i][0]];
            const uint32_t want = c.pixels[i];
            if ((want >> 24) == 255) {
                EXPECT_EQ(p, want) << "pass " << i + 1;
                continue;
            }
            EXPECT_EQ(p >> 24, want >> 24) << "pass " << i + 1;
            for (int s = 0; s < 24; s += 8)
                EXPECT_NEAR(int((p >> s) & 255), int((want >> s) & 255), 2) << "pass " << i + 1;
        }
    }
}

// Texts, a suggested palette, calibrations and Exif data change no pixel: a
// PNG reads as it does without them. Files of libpng's test set whose such
// chunk declares 1 GiB in a file of 57 bytes are refused, the file ending
// inside the chunk; each once took 1 GiB and seconds first (the memory is
// measured by MemoryCeilingsProcess).
TEST_F(Images, PngChunksThatChangeNoPixelAreSkipped) {
    const auto bytes = [](std::initializer_list<const char*> parts) {
        std::vector<uint8_t> out;
        for (const char* part : parts) {
            out.insert(out.end(), part, part + std::strlen(part));
            out.push_back(0);
        }
        out.pop_back();
        return out;
    };
    std::vector<uint8_t> packed(64);
    uLongf packedSize = packed.size();
    const char text[] = "a comment";
    ASSERT_EQ(compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text), sizeof text - 1),
              Z_OK);
    packed.resize(packedSize);
    std::vector<uint8_t> zText = bytes({"Comment", ""});  // the keyword, then method 0
    zText.insert(zText.end(), packed.begin(), packed.end());
    const std::vector<uint8_t> palette = {'p', 0, 8, 10, 20, 30, 255, 0, 1, 40, 50, 60, 255, 0, 1};
    std::vector<uint8_t> calibration = bytes({"calibrate", ""});
    calibration.insert(calibration.end(), {0, 0, 0, 0, 0, 0, 0, 255, 0, 2, 'm', 0, '0', 0, '1'});
    const struct {
        const char* type;
        std::vector<uint8_t> body;
    } chunks[] = {
        {"tEXt", bytes({"Title", "A picture"})},
        {"zTXt", zText},
        {"iTXt", bytes({"Title", "", "", "en", "", "A picture"})},  // flag and method 0
        {"sPLT", palette},
        {"pCAL", calibration},
        {"sCAL", {1, '1', 0, '1'}},
        {"eXIf", {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0}},
    };
    std::vector<uint16_t> samples;
    for (int i = 0; i < 5 * 5 * 4; ++i)
        samples.push_back(static_cast<uint16_t>(i % 4 == 3 ? 255 : i * 37 % 256));
    for (bool interlaced : {false, true}) {
        const std::vector<uint8_t> plain = MakePng(5, 5, 4, 8, samples, interlaced);
        const std::vector<uint32_t> pixels = Pixels(Load(plain));
        ASSERT_EQ(pixels.size(), 25u);
        for (const auto& chunk : chunks) {
            const KitHandle image = Load(WithChunkAfterHeader(plain, chunk.type, chunk.body));
            ASSERT_GT(image, 0) << chunk.type;
            EXPECT_EQ(Pixels(image), pixels) << chunk.type;
        }
    }
    for (const auto& chunk : chunks)
        EXPECT_EQ(Load(MakePngDeclaringHugeChunk(chunk.type)), -1) << chunk.type;
}

TEST_F(Images, DamagedFilesAreRefused) {
    std::vector<uint32_t> px = Quarters();
    KitHandle image = Load(MakeTga(4, 4, px, false));
    std::string png = folder_ / "a.png";
    ASSERT_EQ(Img_SaveImagePng(image, png.c_str()), 0);
    std::string pngBytes = folder_.Read("a.png");
    Gfx_DrawImage(0, 0, image, 0);
    ASSERT_EQ(Img_SaveScreenJpeg((folder_ / "a.jpg").c_str()), 0);
    std::string jpegBytes = folder_.Read("a.jpg");
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    std::vector<std::vector<uint8_t>> whole = {bytes(pngBytes),
                                               bytes(jpegBytes),
                                               MakeBmp(4, 4, px),
                                               MakeTga(4, 4, px, true),
                                               MakeTga(4, 4, px, true, true),
                                               MakeTiff(4, 4, px)};
    for (const auto& file : whole) {
        ASSERT_GT(Load(file), 0);
        // Every truncation is refused without reading past the end (a PNG
        // that lacks only its 12-byte end chunk still holds every pixel).
        size_t limit = file[0] == 0x89 ? file.size() - 12 : file.size();
        for (size_t cut = 0; cut < limit; cut += std::max<size_t>(1, file.size() / 40)) {
            std::vector<uint8_t> part(file.begin(), file.begin() + cut);
            EXPECT_EQ(Img_LoadFromMemory(part.data(), part.size()), -1)
                << "cut at " << cut << " of " << file.size();
        }
    }
    // Headers that claim huge sizes, and noise.
    std::vector<uint8_t> huge = MakeTga(4, 4, px, false);
    huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
    EXPECT_EQ(Load(huge), -1);
    std::vector<uint8_t> bmp = MakeBmp(4, 4, px);
    bmp[18] = bmp[19] = bmp[20] = 0xFF;
    bmp[21] = 0x7F;
    EXPECT_EQ(Load(bmp), -1);
    std::vector<uint8_t> noise(300);
    std::srand(7);
    for (int round = 0; round < 50; ++round) {
        for (uint8_t& b : noise)
            b = static_cast<uint8_t>(std::rand());
        EXPECT_EQ(Load(noise), -1) << "noise round " << round;
    }
    EXPECT_EQ(Img_LoadFile((folder_ / "missing.png").c_str()), -1);
    EXPECT_EQ(Img_LoadFromMemory(nullptr, 10), -1);
}

TEST_F(Images, DerivedImagesShareAndFollowReloads) {
    KitHandle image = Load(MakeTga(4, 4, Quarters(), false));
    KitHandle piece = Img_DeriveImage(2, 2, 2, 2, image);
    ASSERT_GT(piece, 0);
    KitHandle inner = Img_DeriveImage(1, 0, 1, 2, piece);
    ASSERT_GT(inner, 0);
    EXPECT_EQ(Pixels(inner), std::vector<uint32_t>(2, 0xFF808080u));
    EXPECT_EQ(Img_DeriveImage(3, 3, 2, 2, image), -1);
    EXPECT_EQ(Img_DeriveImage(-1, 0, 1, 1, image), -1);
    auto white = MakeTga(4, 4, SolidPixels(4, 4, 0xFFFFFFFFu), false);
    ASSERT_EQ(Img_ReloadFromMemory(white.data(), white.size(), image), 0);
    EXPECT_EQ(Pixels(piece), std::vector<uint32_t>(4, 0xFFFFFFFFu));
    std::string path =
        folder_.Write("small.tga", std::string(white.begin(), white.begin() + 18) + std::string(3, '\0'));
    EXPECT_EQ(Img_ReloadFile(path.c_str(), image), -1);  // damaged: the image stays
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(16, 0xFFFFFFFFu));
    auto tiny = MakeTga(1, 1, {0xFF010203u}, false);
    ASSERT_EQ(Img_ReloadFromMemory(tiny.data(), tiny.size(), image), 0);
    int w = 0, h = 0;
    Img_GetSize(image, &w, &h);
    EXPECT_EQ(w, 1);
    Gfx_DrawImage(0, 0, piece, 0);  // now outside the smaller buffer: draws nothing
    EXPECT_EQ(Img_ReloadFromMemory(tiny.data(), tiny.size(), piece), -1);
}

TEST_F(Images, HandlesAreCountedAndDeleted) {
    int before = Img_CountHandles();
    KitHandle a = Img_MakeImage(2, 2);
    KitHandle b = Img_MakeScreen(2, 2, 1);
    KitHandle c = Img_DeriveImage(0, 0, 1, 1, a);
    EXPECT_EQ(Img_CountHandles(), before + 3);
    EXPECT_EQ(Sys_DeleteHandle(c), 0);
    EXPECT_EQ(Img_CountHandles(), before + 2);
    KitHandle soft = Img_MakeSoftScreenSized();
    EXPECT_EQ(Img_DeleteAll(), 0);
    EXPECT_EQ(Img_CountHandles(), 0);
    EXPECT_EQ(Img_GetSize(b, nullptr, nullptr), -1);
    EXPECT_EQ(Img_CaptureScreenSoft(soft), 0);  // soft images are not images
    EXPECT_EQ(Img_DeleteAllSoft(), 0);
    EXPECT_EQ(Img_CaptureScreenSoft(soft), -1);
    EXPECT_EQ(Img_MakeImage(0, 5), -1);
    EXPECT_EQ(Img_MakeScreen(100000, 5, 0), -1);
}

// Images together hold at most the budget: past it no image is read, made
// or copied, until images are freed again. The budget is filled with pixels
// reserved but never touched, so the test costs address space only.
TEST_F(Images, PastTheBudgetOfImagesHeldNoImageIsReadOrMadeUntilSomeAreFreed) {
    const std::vector<uint8_t> small = MakeSolidPng(2, 2, 0xFF336699u);
    const std::vector<uint8_t> large = MakeSolidPng(4, 4, 0xFF336699u);
    const std::string path = folder_.Write("large.png", large);
    const KitHandle soft = Img_MakeSoftScreenSized();
    ASSERT_GT(soft, 0);
    auto filler = std::make_unique<platform::gfx::PixelVector>();
    // Room for 7 pixels is left: one 2 x 2 image fits, a 4 x 4 one does not.
    filler->reserve(static_cast<size_t>((kMaxHeldImageBytes - platform::gfx::HeldImageBytes()) / 4 - 7));
    EXPECT_EQ(Load(large), -1);
    EXPECT_EQ(Img_LoadFile(path.c_str()), -1);
    EXPECT_EQ(Img_LoadTransitionImage(path.c_str()), -1);
    EXPECT_EQ(Img_MakeImage(4, 4), -1);
    EXPECT_EQ(Img_MakeScreen(4, 4, 1), -1);
    EXPECT_EQ(Img_CreateFromSoft(soft), -1);
    EXPECT_EQ(Img_MakeSoftScreenSized(), -1);
    const KitHandle fits = Load(small);
    ASSERT_GT(fits, 0);
    EXPECT_EQ(Img_MakeImage(2, 2), -1);
    Sys_DeleteHandle(fits);
    filler.reset();
    EXPECT_GT(Load(large), 0);
    EXPECT_GT(Img_LoadFile(path.c_str()), 0);
    EXPECT_GT(Img_MakeScreen(4, 4, 1), 0);
    EXPECT_GT(Img_CreateFromSoft(soft), 0);
}

// A movie keeps its file while it is loaded: the file counts in the budget of
// images held, with its frame and its decoder's frames, until the movie is
// deleted. A movie file past what the budget has left is not read. Such
// files were once held beside the budget.
TEST_F(Images, AMovieCountsItsFileInTheBudgetOfImagesHeld) {
    std::vector<uint8_t> movie = SolidColourMovie(32, 24, 30, std::vector<uint32_t>(30, 0x3060A0));
    ASSERT_FALSE(movie.empty());
    movie.resize(size_t{4} << 20);
    const std::string path = folder_.Write("clip.ogv", movie);
    const int64_t before = platform::gfx::HeldImageBytes();
    const KitHandle loaded = Img_LoadFile(path.c_str());
    ASSERT_GT(loaded, 0);
    EXPECT_GE(platform::gfx::HeldImageBytes() - before, int64_t{4 << 20} + 32 * 24 * 4);
    Sys_DeleteHandle(loaded);
    EXPECT_EQ(platform::gfx::HeldImageBytes(), before);

    auto filler = std::make_unique<platform::gfx::PixelVector>();
    filler->reserve(static_cast<size_t>((kMaxHeldImageBytes - before - (int64_t{4} << 20)) / 4));
    EXPECT_EQ(Img_LoadFile(path.c_str()), -1);
    EXPECT_EQ(platform::gfx::HeldImageBytes(), before + static_cast<int64_t>(filler->capacity() * 4));
    filler.reset();
    EXPECT_GT(Img_LoadFile(path.c_str()), 0);
}

TEST_F(Images, FiltersOnAFourByFourImage) {
    auto run = [&](auto apply) {
        KitHandle image = Load(MakeTga(4, 4, Quarters(), false));
        apply(image);
        return Pixels(image);
    };
    auto quarter = [](const std::vector<uint32_t>& px, int q) { return px[(q / 2) * 8 + (q % 2) * 2]; };
    std::vector<uint32_t> inv = run([](KitHandle i) { EXPECT_EQ(Img_Filter(i, 6), 0); });
    EXPECT_EQ(quarter(inv, 0), 0xFF00FFFFu);
    EXPECT_EQ(quarter(inv, 3), 0xFF7F7F7Fu);
    std::vector<uint32_t> lev = run([](KitHandle i) { Img_Filter(i, 7, 50, 200, 100, 0, 255); });
    EXPECT_EQ(quarter(lev, 0), 0xFFFF0000u);
    EXPECT_EQ(quarter(lev, 3), 0xFF858585u);  // (128 - 50) / 150 * 255 = 132.6
    std::vector<uint32_t> hue = run([](KitHandle i) { Img_Filter(i, 5, 0, 120, 0, 0); });
    EXPECT_EQ(quarter(hue, 0), 0xFF00FF00u);
    EXPECT_EQ(quarter(hue, 1), 0xFF0000FFu);
    EXPECT_EQ(quarter(hue, 3), 0xFF808080u);
    std::vector<uint32_t> abs = run([](KitHandle i) { Img_Filter(i, 5, 1, 240, 0, 0); });
    EXPECT_EQ(quarter(abs, 0), 0xFF0000FFu);
    std::vector<uint32_t> grey = run([](KitHandle i) { Img_Filter(i, 5, 0, 0, -255, 0); });
    EXPECT_EQ(quarter(grey, 0), 0xFF808080u);
    std::vector<uint32_t> dark = run([](KitHandle i) { Img_Filter(i, 5, 0, 0, 0, -255); });
    EXPECT_EQ(quarter(dark, 2), 0xFF000000u);
    std::vector<uint32_t> light = run([](KitHandle i) { Img_Filter(i, 5, 0, 0, 0, 255); });
    EXPECT_EQ(quarter(light, 2), 0xFFFFFFFFu);
    std::vector<uint32_t> blurred = run([](KitHandle i) { Img_Filter(i, 1, 8, 100); });
    // Blurring mixes neighbouring quarters but keeps the image's symmetry.
    EXPECT_NE(blurred[5], quarter(Quarters(), 0));
    EXPECT_EQ(blurred[0] >> 24, 0xFFu);
    KitHandle flat = Load(MakeTga(4, 4, SolidPixels(4, 4, 0xFF336699u), false));
    Img_Filter(flat, 1, 16, 800);
    EXPECT_EQ(Pixels(flat), std::vector<uint32_t>(16, 0xFF336699u));
    EXPECT_EQ(Img_Filter(flat, 99), -1);
    EXPECT_EQ(Img_Filter(-5, 6), -1);
}

}  // namespace
