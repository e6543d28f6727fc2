// Images: loading, derived sub-images, off-screen images, captures, soft
// (CPU-side) copies, filters and saving. Paths are UTF-8 and are read through
// the platform file layer. Failures return -1; calls before the platform
// starts or after it ends do nothing and return -1 (counts return 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/files/fil.h"
#include "platform/handles/handles.h"

// PNG, JPEG, BMP, TGA or TIFF; a new image handle or -1.
KitHandle Img_LoadFile(const char* path);
// -1 with errno ECANCELED where a movie's scan stopped because the game is to
// end (the bytes may be a movie like any other).
KitHandle Img_LoadFromMemory(const void* data, size_t size);
// Loads new pixels into an existing (not derived) image; images derived from
// it show the new pixels. 0, or -1 with the image unchanged.
int Img_ReloadFile(const char* path, KitHandle image);
int Img_ReloadFromMemory(const void* data, size_t size, KitHandle image);
// A sub-image of (x, y, width, height) of source that shares its pixels; the
// rectangle must lie inside the source. A zero width or height gives an image
// that draws nothing.
KitHandle Img_DeriveImage(int x, int y, int width, int height, KitHandle source);
int Img_GetSize(KitHandle image, int* width, int* height);
// An image without alpha, black; captures are copied into it.
KitHandle Img_MakeImage(int width, int height);
// An image that can be the draw target: transparent with alpha, else black.
KitHandle Img_MakeScreen(int width, int height, int alpha);
// Copies the top-left width x height of the draw target into the image.
int Img_CaptureScreen(int width, int height, KitHandle image);
// Soft images: screen-sized pixel copies that survive anything that images
// would not; a new soft handle or -1.
KitHandle Img_MakeSoftScreenSized();
// Copies the draw target into the soft image.
int Img_CaptureScreenSoft(KitHandle soft);
// A new image with the soft image's pixels.
KitHandle Img_CreateFromSoft(KitHandle soft);
int Img_DeleteSoft(KitHandle soft);
int Img_DeleteAllSoft();
// Image handles in use (derived and off-screen images included).
int Img_CountHandles();
int Img_DeleteAll();
// PNG with zlib compression level 6; the path is written as a plain file.
int Img_SaveImagePng(KitHandle image, const char* path);
// The screen as a JPEG of quality 95.
int Img_SaveScreenJpeg(const char* path);
// A transition image: its brightness orders the pixels of a transition.
KitHandle Img_LoadTransitionImage(const char* path);
// Filters the image's pixels in place:
// 1 Gaussian blur (p1 kernel width 8, 16 or 32 pixels, p2 strength: 100 per pixel of deviation);
// 5 hue, saturation and brightness in HSL (p1 hue mode 0 relative or 1 absolute,
//   p2 hue in degrees, p3 saturation -255 grey to +255 twice as saturated,
//   p4 brightness -255 black to +255 white);
// 6 invert;
// 7 levels (p1 input minimum, p2 input maximum, p3 gamma x 100, p4 output minimum, p5 output maximum).
int Img_Filter(KitHandle image, int type, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0);
// The image's pixels as straight (not premultiplied) 0xAARRGGBB.
int Img_ReadPixels(KitHandle image, std::vector<uint32_t>* argb, int* width, int* height);

// An image file's bytes read whole for a caller to decode: they count in the
// budget of images held for as long as they are held here.
class ImageFileBytes {
  public:
    ImageFileBytes() = default;
    ImageFileBytes(const ImageFileBytes&) = delete;
    ImageFileBytes& operator=(const ImageFileBytes&) = delete;
    ~ImageFileBytes();
    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }

  private:
    friend WholeFileRead Img_ReadFile(const char* path, ImageFileBytes* out);
    std::vector<uint8_t> bytes_;
    int64_t counted_ = 0;
};
// Reads an image file within the ceiling of an image file and what the
// budget of images held has left. Missing when it does not open; TooLarge,
// with nothing held, when it is past either or memory cannot hold it.
WholeFileRead Img_ReadFile(const char* path, ImageFileBytes* out);
