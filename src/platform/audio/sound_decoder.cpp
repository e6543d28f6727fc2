/*
 * Finds a sound image's format by asking each listed format in turn, opens a decoder through that
 * format's operations, and guards reads and seeks so that a failed or unopened decoder never
 * reaches its library. It also holds helpers that the formats share: log lines for refused files,
 * parsing of loop-point comments, a check of an Ogg file's first packet, and bounded reading and
 * seeking over memory for library callbacks. After the format has opened, the loop points are
 * fitted to the sound's length.
 */
#include "platform/audio/sound_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/audio/sound_decoder_internal.h"
#include "platform/files/log.h"

namespace platform {
namespace decoding {

void logRefusal(const char* what) {
    std::string line = "sound: ";
    line += what;
    line += "\n";
    Log_Write(line.c_str());
}

// "LOOPSTART=123" and "LOOPLENGTH=456" comments; anything after the digits is ignored.
void readLoopComment(const char* comment, size_t length, SoundDecoder& d) {
    const auto take = [&](const char* key, int64_t* out) {
        const size_t keyLength = std::strlen(key);
        // At least one character must follow the key; otherwise the field keeps its value. A key
        // followed by no digits stores 0.
        if (length <= keyLength || std::strncmp(comment, key, keyLength) != 0) return;
        int64_t value = 0;
        for (size_t i = keyLength; i < length && comment[i] >= '0' && comment[i] <= '9'; ++i) {
            // Returning before value * 10 can overflow leaves the field as it was when the number
            // is very long.
            if (value > (int64_t{1} << 50)) return;
            value = value * 10 + (comment[i] - '0');
        }
        *out = value;
    };
    take("LOOPSTART=", &d.commentLoopStart);
    take("LOOPLENGTH=", &d.commentLoopLength);
}

// The first Ogg page's packet names the codec.
bool oggPacketBegins(const std::vector<uint8_t>& image, const char* magic, size_t bytes) {
    if (image.size() < 27 || std::memcmp(image.data(), "OggS", 4) != 0) return false;
    // Byte 26 of an Ogg page header is its segment count, and the segment table follows the
    // 27-byte header. With 3 segments, the packet starts at byte 30.
    const size_t segments = image[26];
    const size_t packet = 27 + segments;
    // Eight bytes, as many as the longest name of a codec.
    if (image.size() < packet + 8) return false;
    return std::memcmp(image.data() + packet, magic, bytes) == 0;
}

bool findOggLinks(const std::vector<uint8_t>& image, std::vector<OggSpan>* links) {
    switch (Ogg_FindLinks(image, links)) {
        case OggScan::Found:
            return true;
        case OggScan::TooManyStreams:
            logRefusal("the Ogg file joins more streams than a sound may");
            break;
        case OggScan::Damaged:
            logRefusal("the Ogg file is damaged: too much of it lies outside its pages");
            break;
        case OggScan::Stopped:
            break;
    }
    return false;
}

// ---- memory readers for the libraries ----

size_t memoryRead(MemoryReader& r, void* out, size_t bytes) {
    // An offset past the end gives 0 bytes left instead of an unsigned wrap.
    const size_t left = r.offset < r.bytes ? r.bytes - r.offset : 0;
    const size_t n = std::min(bytes, left);
    if (n) std::memcpy(out, r.data + r.offset, n);
    r.offset += n;
    return n;
}

int64_t seekWithin(size_t& offset, int64_t to, int whence, int64_t size) {
    int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(offset);
    if (whence == SEEK_END) base = size;
    const int64_t target = base + to;
    // Seeking exactly to the end is allowed. With size 100 and the place at 90, SEEK_CUR by 20
    // gives 110, which returns -1 and leaves the offset unchanged.
    if (target < 0 || target > size) return -1;
    offset = static_cast<size_t>(target);
    return target;
}

int64_t memorySeek(MemoryReader& r, int64_t to, int whence) {
    return seekWithin(r.offset, to, whence, static_cast<int64_t>(r.bytes));
}

#define ENGINE_SOUND_FORMAT_ENTRY(format) &format,
// Expands to the address of each format, in the order they are listed.
constexpr const SoundFormat* kFormats[] = {ENGINE_SOUND_FORMATS(ENGINE_SOUND_FORMAT_ENTRY)};

}  // namespace decoding

using namespace decoding;

namespace {

const SoundFormat* formatOf(const std::vector<uint8_t>& image) {
    // The first format whose detects accepts the image is used.
    for (const SoundFormat* format : kFormats)
        if (format->detects(image)) return format;
    return nullptr;
}

// like: an open decoder of the image, or null.
bool openDecoder(SoundDecoder& d, SoundImage image, int64_t mostStateBytes, const SoundDecoder* like) {
    // Freeing any earlier state first means an old library state never outlives the image it read.
    Decoder_Close(d);
    if (!image) return false;
    d.image = std::move(image);
    // The format is the decoder's once it has opened: an open that memory
    // failed midway leaves one that is never read.
    const SoundFormat* format = like ? like->format : formatOf(*d.image);
    if (!format || !format->open(d, mostStateBytes, like)) {
        // Decoder_Close clears every field, so lackedRoom is saved and put back. A refusal for
        // room is not logged as a damaged file.
        const bool lackedRoom = d.lackedRoom;
        if (!lackedRoom) logRefusal("the file is no sound that can be played, or it is damaged");
        Decoder_Close(d);
        d.lackedRoom = lackedRoom;
        return false;
    }
    d.format = format;
    if (d.stateBytes > mostStateBytes) {
        Decoder_Close(d);
        d.lackedRoom = true;
        return false;
    }
    // With lengthFrames 1000, a start of 1200 becomes 0. A start of 900 with a length of 200 ends
    // at 1100, so the length becomes 0.
    if (d.commentLoopStart < 0 || d.commentLoopStart >= d.lengthFrames) d.commentLoopStart = 0;
    if (d.commentLoopLength < 0 || d.commentLoopStart + d.commentLoopLength > d.lengthFrames)
        d.commentLoopLength = 0;
    return true;
}

}  // namespace

bool Decoder_Open(SoundDecoder& d, SoundImage image, int64_t mostStateBytes) {
    return openDecoder(d, std::move(image), mostStateBytes, nullptr);
}

bool Decoder_OpenLike(SoundDecoder& d, const SoundDecoder& open) {
    // No room limit applies here. A decoder without a format passes null, so the format is
    // detected again.
    return openDecoder(d, open.image, INT64_MAX, open.format ? &open : nullptr);
}

void Decoder_Close(SoundDecoder& d) {
    // The state goes before the whole decoder is replaced, while the image it may point into is
    // still held.
    d.state.reset();
    d = SoundDecoder{};
}

int64_t Decoder_Read(SoundDecoder& d, float* out, int64_t frames) {
    if (d.failed) return -1;
    if (frames <= 0) return 0;
    // A decoder that was never opened, or has been closed, has no format and reads as -1.
    return d.format ? d.format->read(d, out, frames) : -1;
}

bool Decoder_Seek(SoundDecoder& d, int64_t frame) {
    if (d.failed || !d.format) return false;
    // Clamping gives the format's seek a frame from 0 to lengthFrames, as its operations require.
    return d.format->seek(d, std::clamp<int64_t>(frame, 0, d.lengthFrames));
}

}  // namespace platform
