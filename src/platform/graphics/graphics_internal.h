// Shared by the drawing, image, mask and font sources of the platform only.
// Every pixel in memory is 0xAARRGGBB with premultiplied alpha, the format
// pixman composites in; images without alpha keep alpha at 255.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/size_limits.h"
#include "platform/handles/handles.h"

namespace platform {
struct MoviePlayer;
}

namespace platform::gfx {

// Bytes that image pixels hold now, all threads together: the budget of
// images held is checked against it before an image is made or read.
int64_t HeldImageBytes();
void CountImageBytes(int64_t bytes);

// The allocator of image pixels, which keeps the count of bytes held.
template <class T>
struct CountedAllocator {
    using value_type = T;
    CountedAllocator() = default;
    template <class U>
    CountedAllocator(const CountedAllocator<U>&) {}
    T* allocate(size_t n) {
        T* p = std::allocator<T>().allocate(n);
        CountImageBytes(static_cast<int64_t>(n * sizeof(T)));
        return p;
    }
    void deallocate(T* p, size_t n) {
        CountImageBytes(-static_cast<int64_t>(n * sizeof(T)));
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const CountedAllocator<U>&) const {
        return true;
    }
};
using PixelVector = std::vector<uint32_t, CountedAllocator<uint32_t>>;
// Bytes of an image or movie file, counted while they are held.
using CountedBytes = std::vector<uint8_t, CountedAllocator<uint8_t>>;

// Pixels that one or more image handles read: a derived image shares its
// parent's buffer, and a reload replaces the contents so that they follow.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    PixelVector pixels;
    bool hasAlpha = false;
    // The movie that paints these pixels; it brings them up to its play
    // position whenever they are read for drawing.
    MoviePlayer* movie = nullptr;
};

struct ImageRecord {
    std::shared_ptr<PixelBuffer> buffer;
    bool derived = false;
    int x = 0, y = 0, w = 0, h = 0;  // the rectangle of a derived image in the buffer
    bool drawable = false;
    std::shared_ptr<MoviePlayer> movie;  // a movie's own image only
};

// A rectangle of pixels to read or write; empty when width or height is 0.
struct PixelView {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // in pixels
    bool hasAlpha = false;
    uint32_t* Row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
};

// Within the ceilings of an image's side and pixel count.
bool SizeIsAcceptable(int64_t width, int64_t height);
// Acceptable, and within what the budget of images held has left.
bool ImageMayBeMade(int64_t width, int64_t height);
std::shared_ptr<ImageRecord> NewImage(int width, int height, bool alpha, bool drawable);
ImageRecord* GetImage(KitHandle handle);
// The image's pixels, clipped to its buffer (a derived image of a reloaded,
// smaller buffer loses what lies outside).
PixelView ViewOf(const ImageRecord& image);
// The logical size: a root image has its buffer's size.
void SizeOf(const ImageRecord& image, int* width, int* height);

// Straight (not premultiplied) ARGB to premultiplied and back.
uint32_t Premultiply(uint32_t argb);
uint32_t Unpremultiply(uint32_t pixel);
// The colour's RGB, premultiplied, at coverage a (0-255), as text paints ink.
inline uint32_t CoveredColour(uint32_t colour, uint32_t a) {
    if (a == 255) return 0xFF000000u | (colour & 0xFFFFFF);
    const auto times = [a](uint32_t c) {
        const uint32_t t = c * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    return a << 24 | times((colour >> 16) & 255) << 16 | times((colour >> 8) & 255) << 8 |
           times(colour & 255);
}
// A premultiplied pixel painted over another, as text composes its glyphs;
// one still empty, or covered whole, takes it as it is.
inline uint32_t PaintedOver(uint32_t below, uint32_t above) {
    const uint32_t k = 255 - (above >> 24);
    if (!k || !below) return above;
    uint32_t res = 0;
    for (int s = 0; s < 32; s += 8) {
        const uint32_t t = ((below >> s) & 255) * k + 128;
        res |= ((((t + (t >> 8)) >> 8) + ((above >> s) & 255)) & 255) << s;
    }
    return res;
}

// The most bytes of an image or movie file that may be read now.
int64_t ImageFileLimit();
// The whole of an image or movie file through the platform file layer,
// counted as held: false when it cannot be read, or when it would take the
// images held past their budget; false with errno ECANCELED when the read
// stopped because the game is to end.
bool ReadImageFile(const char* path, CountedBytes* out);

// What the drawing asks of images/, which stands above it and hands these
// down as the platform starts (Images_Start): decoding an image file's bytes
// into premultiplied pixels (false for damaged, truncated or unknown data,
// or an image too large), bringing a movie's pixels up to its play position
// before they are read, and telling the movies that the screen they were
// drawn into has been presented.
struct ImageOps {
    bool (*decode)(const uint8_t* data, size_t size, PixelBuffer* out) = nullptr;
    void (*refreshMovie)(MoviePlayer& movie) = nullptr;
    void (*presented)() = nullptr;
};
void HandImageOps(const ImageOps& ops);
const ImageOps& HandedImageOps();

// The frame image, sized to the screen mode, and the current draw target
// (compositor.cpp); both empty while the drawing is not running.
PixelView ScreenView();
PixelView TargetView();
bool CompositorRunning();

// The draw state that every drawing operation reads.
struct DrawState {
    int blendMode = 0;
    int blendParam = 255;
    int bright[3] = {255, 255, 255};
    int filter = 0;  // 0 nearest, 1 bilinear
    bool useMask = false;
};
DrawState& State();

// Per-pixel blending (blend.cpp). Sources are premultiplied; coverage, when
// given, scales each source pixel (mask, transition or glyph ink).
struct BlendSetup {
    int mode = 1;       // 0, 1, 2, 3, 4, 10 or 11
    int opacity = 255;  // p for the modes that use it, else 255
    int bright[3] = {255, 255, 255};
    bool brightened = false;
    // A channel above 255: its products leave 16 bits, so only the one-pixel
    // loops draw it.
    bool overBright = false;
};
BlendSetup CurrentBlend();
void BlendRow(uint32_t* dst, const uint32_t* src, bool srcOpaque, const uint8_t* coverage, int n,
              const BlendSetup& setup);
// Rows of n pixels with no coverage, each stride pixels below the last.
void BlendRows(uint32_t* dst, int dstStride, const uint32_t* src, int srcStride, bool srcOpaque, int n,
               int rows, const BlendSetup& setup);
void BlendSolidRow(uint32_t* dst, uint32_t colour, const uint8_t* coverage, int n, const BlendSetup& setup);
// Whether the processor runs the eight-pixel loops.
bool HasAvx2();
// Lets tests compare the eight-pixel loops with the one-pixel ones.
void AllowAvx2(bool allowed);

// The screen mask's coverage for a row of the target (255 open, 0 closed),
// or null when there is no mask. Whether a draw goes through the mask is
// decided when it is recorded (MaskActive).
const uint8_t* MaskCoverage(int x, int y, int n, std::vector<uint8_t>& scratch);
bool MaskActive();

// Extra per-pixel coverage of a draw (the transition image). The context is
// copied into the draw list (contextSize bytes, trivially copyable); reads
// names the image the coverage reads, so that writes to it stay in order.
using CoverageFn = void (*)(const void* context, int x, int y, int n, uint8_t* out);
struct ExtraCoverage {
    CoverageFn fn = nullptr;
    const void* context = nullptr;
    size_t contextSize = 0;
    PixelView reads;
};

// Draws premultiplied pixels with the current state onto the draw target,
// untransformed, their top-left at (x, y). A transient source (a text's
// rendering) is copied into the draw list; any other source must stay as it
// is until the list is drawn, which every change of an image's pixels sees to,
// as do the fonts before they free a glyph's kept pixels.
void DrawPixels(const PixelView& source, bool useAlpha, int x, int y, const ExtraCoverage& extra,
                bool transient = false);
// Coverage of a byte a pixel kept compact, as a glyph's outline is: of each
// row, the pixels from its first covered to its last, less its longest run
// of full coverage (most rows of an outline have one, the glyph's width).
class CompactCoverage {
  public:
    // Keeps `width` by `height` bytes, rows `width` apart.
    void Assign(const uint8_t* coverage, int width, int height);
    // The coverage of pixels [x, x + n) of row y (within the rows), 0 past
    // its sides.
    void ReadRow(int y, int x, int n, uint8_t* out) const;
    // The bytes it holds.
    size_t Bytes() const { return rows_.capacity() * sizeof(Row) + bytes_.capacity(); }

  private:
    // Pixels [begin, end) are read, [fullBegin, fullEnd) of them full and
    // the others at `at` of the bytes, those before the run first.
    struct Row {
        int32_t begin = 0, end = 0, fullBegin = 0, fullEnd = 0;
        uint32_t at = 0;
    };
    std::vector<Row> rows_;
    std::vector<uint8_t> bytes_;
};

// An outline beneath a glyph drawn by area (DrawPixelsTransformed): its
// coverage, width by height pixels whose top-left lies at (left, top) of the
// target, in `colour` (CoveredColour). Each pixel of the box is the outline
// with the glyph's pixel painted over it (PaintedOver), as a text's
// rendering composes them, and the two are blended onto the target as one.
// The coverage stays as it is until the list is drawn, as a glyph's kept
// pixels do.
struct Underlay {
    const CompactCoverage* coverage = nullptr;
    int left = 0, top = 0, width = 0, height = 0;
    uint32_t colour = 0;
};

// Draws through m, a 3 x 3 map from destination to source coordinates (of
// pixel edges). An affine map draws the pixels of the convex polygon; a
// projective one its bounding box, or the polygon when clipToPolygon is set.
// The draw state's filter samples the source; where `area`, m only magnifies
// it from a whole-pixel offset, and each pixel is the mean of the area it
// covers (AreaRows), whatever the filter, and where `tint` is given
// that colour at the pixel's alpha (CoveredColour); by area alone, over an
// `underlay` where one is given.
void DrawPixelsTransformed(const PixelView& source, bool useAlpha, const double m[9], const double* polygon,
                           int points, bool clipToPolygon, bool repeat, const ExtraCoverage& extra,
                           bool transient = false, bool area = false, const uint32_t* tint = nullptr,
                           const Underlay* underlay = nullptr);

void Fill32(uint32_t* p, uint32_t value, size_t n);

// Solid drawing of spans (primitives and text ink).
struct Span {
    int y, x0, x1;  // [x0, x1)
};
void FillSpans(const std::vector<Span>& spans, uint32_t colourRgb);
// A solid box [x0, x1) x [y0, y1), already clipped to the target.
void FillBox(int x0, int y0, int x1, int y1, uint32_t colourRgb);
// A spans vector reused by the primitives, emptied.
std::vector<Span>& SpanScratch();
// Records a fill of the whole view with one pixel value.
void RecordFill(const PixelView& v, uint32_t value);

// --- The draw list ---
// Drawing is recorded on the calling thread and replayed in pieces of
// target rows that the drawing threads (as many as the band count) share,
// or op by op in one band; every pixel is computed the same way whatever
// rows a call draws, so the frame is the same for every band count.
enum class DrawOpKind : uint8_t { Pixels, Transformed, Spans, Fill, Box };

struct DrawOp {
    DrawOpKind kind = DrawOpKind::Pixels;
    bool opaqueSource = false;  // the source's alpha is ignored
    bool masked = false;        // through the screen mask
    bool bilinear = false;
    bool area = false;      // Transformed: magnified by the mean of the area each pixel covers
    bool tint = false;      // area: each pixel `colour` at its alpha
    bool underlay = false;  // area: over an Underlay at underlayOffset of the contexts
    bool repeat = false;
    bool clipToPolygon = false;
    bool transient = false;  // the source lives in the list at sourceOffset
    uint8_t points = 0;
    int rowBegin = 0, rowEnd = 0;  // the target rows the op may change
    int x0 = 0, x1 = 0;            // Pixels: the left column; Transformed, Box: the columns
    PixelView target;
    PixelView source;
    BlendSetup setup;
    uint32_t colour = 0;  // Spans, Box, a tint: the colour; Fill: the pixel value
    uint32_t first = 0;   // Spans: first span; Transformed: first number (m, then the polygon)
    uint32_t count = 0;   // Spans: span count
    uint32_t sourceOffset = 0;
    CoverageFn coverage = nullptr;
    uint32_t contextOffset = 0;
    uint32_t underlayOffset = 0;
};

// The ops of a frame and what they carry, in arenas kept from frame to
// frame so that recording allocates nothing once they have grown.
struct DrawList {
    std::vector<DrawOp> ops;
    std::vector<double> numbers;
    std::vector<Span> spans;
    std::vector<uint32_t> pixels;
    std::vector<uint64_t> contexts;
    // Ops from phaseStarts[i] on wait until every piece has drawn the ops
    // before them (one op wrote what a later one reads, or read what it writes).
    std::vector<uint32_t> phaseStarts;
};
DrawList& CurrentDrawList();

// Draws one recorded op within target rows [y0, y1) (draw_ops.cpp).
void RunDrawOp(const DrawList& list, const DrawOp& op, int y0, int y1);

// Draws what the list holds when it would grow past its ceilings with an op
// that copies the given pixels and spans into it; called before PrepareDrawOp.
void MakeRoomInDrawList(size_t pixels, size_t spans);
// Called before an op that writes target and reads the given views is put
// into the list: keeps the order of writes and reads between images.
void PrepareDrawOp(const PixelView& target, const PixelView* reads, int readCount);
void RecordDrawOp(const DrawOp& op);
// Copies an op's numbers, pixels and coverage context into the list; each
// returns where they start.
uint32_t DrawListNumbers(const double* values, int n);
uint32_t DrawListPixels(const PixelView& source);
uint32_t DrawListContext(const void* context, size_t size);
// Draws everything recorded and empties the list. Called before anything
// reads the frame or changes pixels, images or the mask that recorded ops use.
void FlushDrawList();
// Whether the list holds ops (tests).
bool DrawListPending();
// The number of the list being recorded, which grows by one as each is
// drawn: pixels a list reads that are freed while that list is recorded are
// drawn from first.
uint64_t DrawListNumber();

// Sets up fonts and frees them; called by the graphics start and end.
void Fonts_Start();
void Fonts_Stop();
// Tells the fonts that a frame was shown: what they keep is kept for the
// frame it was last used in.
void Fonts_FrameShown();
void Masks_Stop();

}  // namespace platform::gfx

namespace platform {
// Called by Sys_Init and Sys_End.
void Graphics_Start();
void Graphics_Stop();
}  // namespace platform
