// Image handles: derived images, off-screen images, captures and soft
// copies.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/files/fil.h"
#include "platform/graphics/gfx.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/images/img.h"

using namespace platform::gfx;

namespace {

bool running() {
    return ScreenView().pixels != nullptr;
}

KitHandle addImage(std::shared_ptr<ImageRecord> image) {
    return platform::Handles_Add(HandleKind::Image, image);
}

// An image that memory cannot hold fails as one past the budget of images
// held does: the caller gets no handle, and the frame goes on.
template <class Make>
KitHandle madeOrNone(Make make) {
    try {
        return make();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// Copies the top-left of the draw target into a view.
void captureInto(const PixelView& dst, int width, int height) {
    // Flushing first makes the draw target hold every queued draw before it is copied.
    FlushDrawList();
    PixelView src = TargetView();
    // With no draw target, or when copying a view onto itself, nothing happens, yet callers still
    // return 0.
    if (!src.pixels || dst.pixels == src.pixels) return;
    // Copies the overlap of the requested size, the destination and the source. A negative width
    // or height copies nothing, because w is clamped to 0 for the memcpy and the loops do not run.
    int w = std::min({width, dst.width, src.width}), h = std::min({height, dst.height, src.height});
    for (int y = 0; y < h; ++y) {
        uint32_t* d = dst.Row(y);
        std::memcpy(d, src.Row(y), sizeof(uint32_t) * std::max(w, 0));
        // A source without alpha is copied as opaque.
        if (!src.hasAlpha)
            for (int x = 0; x < w; ++x)
                d[x] |= 0xFF000000u;
    }
}

}  // namespace

KitHandle Img_DeriveImage(int x, int y, int width, int height, KitHandle source) {
    if (!running()) return -1;
    ImageRecord* parent = GetImage(source);
    if (!parent) return -1;
    int pw, ph;
    SizeOf(*parent, &pw, &ph);
    // The region must lie wholly within the parent. For example, x 10 and width 20 fit a parent 30
    // wide, but x 11 does not. Int64 sums avoid overflow.
    if (x < 0 || y < 0 || width < 0 || height < 0 || int64_t{x} + width > pw || int64_t{y} + height > ph)
        return -1;
    return madeOrNone([&] {
        auto image = std::make_shared<ImageRecord>();
        // The derived image shares the parent's buffer instead of copying it.
        image->buffer = parent->buffer;
        image->derived = true;
        // Offsets add up through a chain of derivations. For example, deriving at 5 from a child
        // at 10 gives 15 in the shared buffer. A parent that is not derived counts as offset 0.
        image->x = (parent->derived ? parent->x : 0) + x;
        image->y = (parent->derived ? parent->y : 0) + y;
        image->w = width;
        image->h = height;
        return addImage(image);
    });
}

int Img_GetSize(KitHandle handle, int* width, int* height) {
    ImageRecord* image = running() ? GetImage(handle) : nullptr;
    if (!image) return -1;
    int w, h;
    SizeOf(*image, &w, &h);
    // Either output pointer may be null and is then skipped.
    if (width) *width = w;
    if (height) *height = h;
    return 0;
}

KitHandle Img_MakeImage(int width, int height) {
    if (!running() || !ImageMayBeMade(width, height)) return -1;
    return madeOrNone([&] { return addImage(NewImage(width, height, false, false)); });
}

KitHandle Img_MakeScreen(int width, int height, int alpha) {
    if (!running() || !ImageMayBeMade(width, height)) return -1;
    // Differs from Img_MakeImage only in the flags handed to NewImage.
    return madeOrNone([&] { return addImage(NewImage(width, height, alpha != 0, true)); });
}

int Img_CaptureScreen(int width, int height, KitHandle handle) {
    ImageRecord* image = running() ? GetImage(handle) : nullptr;
    if (!image) return -1;
    captureInto(ViewOf(*image), width, height);
    return 0;
}

KitHandle Img_MakeSoftScreenSized() {
    if (!running()) return -1;
    PixelView s = ScreenView();
    if (!ImageMayBeMade(s.width, s.height)) return -1;
    return madeOrNone([&] {
        auto soft = std::make_shared<PixelBuffer>();
        soft->width = s.width;
        soft->height = s.height;
        // A soft image is a plain pixel buffer the size of the screen when it is made, filled with
        // opaque black.
        soft->pixels.assign(static_cast<size_t>(s.width) * s.height, 0xFF000000u);
        return platform::Handles_Add(HandleKind::SoftImage, soft);
    });
}

int Img_CaptureScreenSoft(KitHandle handle) {
    auto* soft = running() ? platform::Handles_Get<PixelBuffer>(handle, HandleKind::SoftImage) : nullptr;
    if (!soft) return -1;
    captureInto({soft->pixels.data(), soft->width, soft->height, soft->width, false}, soft->width,
                soft->height);
    return 0;
}

KitHandle Img_CreateFromSoft(KitHandle handle) {
    auto* soft = running() ? platform::Handles_Get<PixelBuffer>(handle, HandleKind::SoftImage) : nullptr;
    if (!soft || !ImageMayBeMade(soft->width, soft->height)) return -1;
    FlushDrawList();
    return madeOrNone([&] {
        auto image = NewImage(soft->width, soft->height, soft->hasAlpha, false);
        image->buffer->pixels = soft->pixels;
        return addImage(image);
    });
}

int Img_DeleteSoft(KitHandle handle) {
    // Checking the kind first keeps image handles from being deleted through this call.
    if (platform::Handles_KindOf(handle) != HandleKind::SoftImage) return -1;
    return platform::Handles_Delete(handle) ? 0 : -1;
}

int Img_DeleteAllSoft() {
    if (!platform::Handles_IsRunning()) return -1;
    platform::Handles_DeleteAll(HandleKind::SoftImage);
    return 0;
}

int Img_CountHandles() {
    return platform::Handles_IsRunning() ? platform::Handles_Count(HandleKind::Image) : 0;
}

int Img_DeleteAll() {
    if (!platform::Handles_IsRunning()) return -1;
    platform::Handles_DeleteAll(HandleKind::Image);
    return 0;
}

int Img_ReadPixels(KitHandle handle, std::vector<uint32_t>* argb, int* width, int* height) {
    ImageRecord* image = running() ? GetImage(handle) : nullptr;
    if (!image || !argb) return -1;
    FlushDrawList();
    int w, h;
    SizeOf(*image, &w, &h);
    PixelView v = ViewOf(*image);
    try {
        // Sized by SizeOf and zeroed first, so positions the view does not cover read as 0. On
        // allocation failure argb is left empty.
        argb->assign(static_cast<size_t>(w) * h, 0);
    } catch (const std::bad_alloc&) {
        argb->clear();
        return -1;
    }
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) {
            uint32_t p = v.Row(y)[x];
            (*argb)[static_cast<size_t>(y) * w + x] = v.hasAlpha ? Unpremultiply(p) : (p | 0xFF000000u);
        }
    if (width) *width = w;
    if (height) *height = h;
    return 0;
}

ImageFileBytes::~ImageFileBytes() {
    // Gives back the bytes this buffer added to the image byte count.
    CountImageBytes(-counted_);
}

WholeFileRead Img_ReadFile(const char* path, ImageFileBytes* out) {
    if (!out) return WholeFileRead::Missing;
    // The previous count is removed before reading, so the tally follows only the current
    // contents.
    CountImageBytes(-out->counted_);
    out->counted_ = 0;
    const WholeFileRead read = Fil_ReadWholeFileInto(path, ImageFileLimit(), &out->bytes_);
    // Capacity is counted rather than size because capacity is what the vector holds. The count is
    // kept even when the read fails.
    out->counted_ = static_cast<int64_t>(out->bytes_.capacity());
    CountImageBytes(out->counted_);
    return read;
}
