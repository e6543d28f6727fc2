// MP3 sounds on libmpg123, gapless, with seeks that decode far enough back
// for the bit reservoir.
#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/audio/sound_decoder_internal.h"

namespace platform::decoding {
namespace {

// libmpg123 holds its frame buffers and seek index (67 KB measured).
constexpr int64_t kMpg123Bytes = 96 * 1024;

struct Mp3State {
    MemoryReader reader;
    mpg123_handle* handle = nullptr;
    // The frames a seek decodes before the frame sought (see openMp3).
    int preFrames = 0;

    Mp3State() = default;
    Mp3State(const Mp3State&) = delete;
    Mp3State& operator=(const Mp3State&) = delete;
    ~Mp3State() {
        if (handle) {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
    }
};

ssize_t mp3Read(void* source, void* out, size_t bytes) {
    return static_cast<ssize_t>(memoryRead(*static_cast<MemoryReader*>(source), out, bytes));
}
off_t mp3Seek(void* source, off_t offset, int whence) {
    return static_cast<off_t>(memorySeek(*static_cast<MemoryReader*>(source), offset, whence));
}

// The most frames back that the main data of any Layer III frame of the file
// begins (its bit reservoir). After a seek libmpg123 decodes a number of
// frames before the one sought and drops them, so that the first sample
// given is the one playing through gives; its default of four is too few for
// files of low bit rate, whose frames are small, and the sound then differs
// for tens of milliseconds after the seek, a click at every loop.
int mainDataReach(mpg123_handle* mp3) {
    constexpr int kRing = 256;  // farther than any real file reaches
    int mainBytes[kRing] = {};
    int64_t frames = 0;
    int reach = 0;
    for (;;) {
        const int result = mpg123_framebyframe_next(mp3);
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
        unsigned long header = 0;
        unsigned char* body = nullptr;
        size_t bodyBytes = 0;
        if (mpg123_framedata(mp3, &header, &body, &bodyBytes) != MPG123_OK || !body) break;
        if (((header >> 17) & 3) != 1) continue;  // Layers I and II keep no reservoir
        const bool mpeg1 = ((header >> 19) & 3) == 3;
        const bool mono = ((header >> 6) & 3) == 3;
        const size_t crc = ((header >> 16) & 1) ? 0 : 2;
        const size_t side = crc + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
        if (bodyBytes < side) break;
        const unsigned char* info = body + crc;
        const int begin = mpeg1 ? (info[0] << 1 | info[1] >> 7) : info[0];
        int back = 0;
        for (int have = 0; have < begin && back < kRing && back < frames; ++back)
            have += mainBytes[(frames - 1 - back) % kRing];
        reach = std::max(reach, back);
        mainBytes[frames % kRing] = static_cast<int>(bodyBytes - side);
        ++frames;
    }
    return reach;
}

bool detectsMp3(const std::vector<uint8_t>& image) {
    if (image.size() >= 10 && std::memcmp(image.data(), "ID3", 3) == 0) return true;
    return image.size() >= 4 && image[0] == 0xFF && (image[1] & 0xE0) == 0xE0 && (image[1] & 0x06) != 0;
}

// A decoder opened like an open one takes the frames a seek decodes before
// the one sought from it rather than reading the file for them.
bool openMp3(SoundDecoder& d, int64_t, const SoundDecoder* like) {
    Mp3State& mp3 = makeState<Mp3State>(d);
    mp3.reader = {d.image->data(), d.image->size(), 0};
    int error = 0;
    mp3.handle = mpg123_new(nullptr, &error);
    if (!mp3.handle) return false;
    mpg123_handle* handle = mp3.handle;
    // Gapless: samples count from the first the encoder was given, its
    // delay and padding left out, as other players count them.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_replace_reader_handle(handle, mp3Read, mp3Seek, nullptr) != MPG123_OK) return false;
    if (mpg123_open_handle(handle, &mp3.reader) != MPG123_OK) return false;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK) return false;
    if (encoding != MPG123_ENC_FLOAT_32 || channels < 1 || channels > 2 || rate < 1000) return false;
    // The format must not change midway: the rate and layout are fixed from here.
    mpg123_format_none(handle);
    mpg123_format(handle, rate, channels, MPG123_ENC_FLOAT_32);
    if (mpg123_scan(handle) != MPG123_OK) return false;
    const off_t length = mpg123_length(handle);
    if (length <= 0) return false;
    // Beyond the frames whose data a frame borrows, a seek decodes the frame
    // before the one sought (whose output overlaps it) and one more for the
    // decoder's delay across frames, and one to spare; never fewer than
    // libmpg123's own four.
    if (mpg123_seek(handle, 0, SEEK_SET) < 0) return false;
    mp3.preFrames = like ? stateOf<Mp3State>(*like).preFrames : std::max(4, mainDataReach(handle) + 3);
    mpg123_param(handle, MPG123_PREFRAMES, mp3.preFrames, 0);
    d.channels = channels;
    d.rate = static_cast<int>(rate);
    d.lengthFrames = length;
    d.seekable = true;
    d.stateBytes = kMpg123Bytes + static_cast<int64_t>(sizeof(Mp3State));
    return mpg123_seek(handle, 0, SEEK_SET) >= 0;
}

int64_t readMp3(SoundDecoder& d, float* out, int64_t frames) {
    mpg123_handle* handle = stateOf<Mp3State>(d).handle;
    int64_t done = 0;
    const size_t frameBytes = sizeof(float) * d.channels;
    while (done < frames) {
        size_t bytes = 0;
        const size_t want = static_cast<size_t>(std::min<int64_t>(frames - done, 8192)) * frameBytes;
        const int result =
            mpg123_read(handle, reinterpret_cast<unsigned char*>(out + done * d.channels), want, &bytes);
        done += static_cast<int64_t>(bytes / frameBytes);
        if (result == MPG123_DONE) break;
        if (result == MPG123_NEW_FORMAT) continue;
        if (result != MPG123_OK) return done > 0 ? done : -1;
        if (bytes == 0) break;
    }
    return done;
}

bool seekMp3(SoundDecoder& d, int64_t frame) {
    return mpg123_seek(stateOf<Mp3State>(d).handle, static_cast<off_t>(frame), SEEK_SET) >= 0;
}

}  // namespace

const SoundFormat kMp3Format{detectsMp3, openMp3, readMp3, seekMp3};

}  // namespace platform::decoding
