#include "platform/audio/sound_decoder.h"

#include <mpg123.h>
#include <opus/opusfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/log.h"

namespace platform {
namespace {

uint32_t rd16(const uint8_t* p) {
    return p[0] | (uint32_t{p[1]} << 8);
}
uint32_t rd32(const uint8_t* p) {
    return rd16(p) | (rd16(p + 2) << 16);
}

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
        if (length <= keyLength || std::strncmp(comment, key, keyLength) != 0) return;
        int64_t value = 0;
        for (size_t i = keyLength; i < length && comment[i] >= '0' && comment[i] <= '9'; ++i) {
            if (value > (int64_t{1} << 50)) return;
            value = value * 10 + (comment[i] - '0');
        }
        *out = value;
    };
    take("LOOPSTART=", &d.commentLoopStart);
    take("LOOPLENGTH=", &d.commentLoopLength);
}

// ---- memory readers for the libraries ----

size_t memoryRead(SoundDecoder& d, void* out, size_t bytes) {
    const std::vector<uint8_t>& image = *d.image;
    const size_t left = d.readOffset < image.size() ? image.size() - d.readOffset : 0;
    const size_t n = std::min(bytes, left);
    if (n) std::memcpy(out, image.data() + d.readOffset, n);
    d.readOffset += n;
    return n;
}

int64_t memorySeek(SoundDecoder& d, int64_t offset, int whence) {
    const int64_t size = static_cast<int64_t>(d.image->size());
    int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(d.readOffset);
    if (whence == SEEK_END) base = size;
    const int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    d.readOffset = static_cast<size_t>(target);
    return target;
}

size_t vorbisRead(void* out, size_t size, size_t count, void* source) {
    if (size == 0) return 0;
    return memoryRead(*static_cast<SoundDecoder*>(source), out, size * count) / size;
}
int vorbisSeek(void* source, ogg_int64_t offset, int whence) {
    return memorySeek(*static_cast<SoundDecoder*>(source), offset, whence) < 0 ? -1 : 0;
}
long vorbisTell(void* source) {
    return static_cast<long>(static_cast<SoundDecoder*>(source)->readOffset);
}

ssize_t mp3Read(void* source, void* out, size_t bytes) {
    return static_cast<ssize_t>(memoryRead(*static_cast<SoundDecoder*>(source), out, bytes));
}
off_t mp3Seek(void* source, off_t offset, int whence) {
    return static_cast<off_t>(memorySeek(*static_cast<SoundDecoder*>(source), offset, whence));
}

// ---- WAV ----

constexpr uint16_t kWavPcm = 1;
constexpr uint16_t kWavFloat = 3;
constexpr uint16_t kWavExtensible = 0xFFFE;

bool openWav(SoundDecoder& d) {
    const std::vector<uint8_t>& image = *d.image;
    const size_t size = image.size();
    if (size < 12) return false;
    bool haveFormat = false;
    uint16_t format = 0;
    uint32_t channels = 0, rate = 0, blockAlign = 0, bits = 0;
    size_t offset = 12;
    // Chunks are walked with their sizes checked against the bytes that are really there.
    while (offset + 8 <= size) {
        const uint8_t* head = image.data() + offset;
        const uint32_t chunkSize = rd32(head + 4);
        const size_t body = offset + 8;
        const size_t available = size - body;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (chunkSize < 16 || chunkSize > available) return false;
            format = static_cast<uint16_t>(rd16(image.data() + body));
            channels = rd16(image.data() + body + 2);
            rate = rd32(image.data() + body + 4);
            blockAlign = rd16(image.data() + body + 12);
            bits = rd16(image.data() + body + 14);
            if (format == kWavExtensible) {
                if (chunkSize < 26) return false;
                format = static_cast<uint16_t>(rd16(image.data() + body + 24));
            }
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) return false;
            if (chunkSize > available) {
                logRefusal("WAV data is shorter than its header says");
                return false;
            }
            d.wav.dataOffset = body;
            d.wav.dataBytes = chunkSize;
            break;
        }
        if (chunkSize > available) return false;
        offset = body + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat || d.wav.dataOffset == 0) return false;
    const bool isFloat = format == kWavFloat;
    if (format != kWavPcm && !isFloat) return false;
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return false;
    if (channels < 1 || channels > 2 || rate < 1000 || rate > 384000) return false;
    if (blockAlign != channels * (bits / 8)) return false;
    d.wav.isFloat = isFloat;
    d.wav.bits = static_cast<int>(bits);
    d.wav.blockAlign = static_cast<int>(blockAlign);
    d.channels = static_cast<int>(channels);
    d.sourceChannels = d.channels;
    d.rate = static_cast<int>(rate);
    d.lengthFrames = static_cast<int64_t>(d.wav.dataBytes / blockAlign);
    return true;
}

float wavSample(const uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    switch (bits) {
        case 8:
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<int16_t>(rd16(p)) / 32768.0f;
        case 24: {
            const int32_t v = static_cast<int32_t>((uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) |
                                                   (uint32_t{p[2]} << 24)) >>
                              8;
            return v / 8388608.0f;
        }
        default:
            return static_cast<float>(static_cast<int32_t>(rd32(p)) / 2147483648.0);
    }
}

int64_t readWav(SoundDecoder& d, float* out, int64_t frames) {
    const int64_t n = std::min(frames, d.lengthFrames - d.framePosition);
    if (n <= 0) return 0;
    const int step = d.wav.bits / 8;
    const uint8_t* p =
        d.image->data() + d.wav.dataOffset + static_cast<size_t>(d.framePosition) * d.wav.blockAlign;
    const int64_t samples = n * d.channels;
    if (d.wav.bits == 16 && !d.wav.isFloat) {
        for (int64_t i = 0; i < samples; ++i)
            out[i] = static_cast<int16_t>(rd16(p + i * 2)) / 32768.0f;
    } else {
        for (int64_t i = 0; i < samples; ++i)
            out[i] = wavSample(p + i * step, d.wav.bits, d.wav.isFloat);
    }
    d.framePosition += n;
    return n;
}

// ---- Ogg Vorbis ----

bool openVorbis(SoundDecoder& d) {
    d.vorbis = new OggVorbis_File;
    const ov_callbacks callbacks{vorbisRead, vorbisSeek, nullptr, vorbisTell};
    if (ov_open_callbacks(&d, d.vorbis, nullptr, 0, callbacks) != 0) {
        delete d.vorbis;
        d.vorbis = nullptr;
        return false;
    }
    const vorbis_info* info = ov_info(d.vorbis, -1);
    // Chained streams that change their layout midway are not played.
    if (!info || info->channels < 1 || info->rate < 1000 || info->rate > 384000 || ov_streams(d.vorbis) != 1)
        return false;
    d.sourceChannels = info->channels;
    d.channels = std::min(info->channels, 2);
    d.rate = static_cast<int>(info->rate);
    const ogg_int64_t total = ov_pcm_total(d.vorbis, -1);
    if (total < 0) return false;
    d.lengthFrames = total;
    if (const vorbis_comment* comments = ov_comment(d.vorbis, -1)) {
        for (int i = 0; i < comments->comments; ++i)
            if (comments->user_comments[i] && comments->comment_lengths[i] > 0)
                readLoopComment(comments->user_comments[i], static_cast<size_t>(comments->comment_lengths[i]),
                                d);
    }
    return true;
}

// Channels beyond the first two fold into them (centre and the rest to both sides).
void foldChannels(float* const* planes, int sourceChannels, int64_t n, float* out) {
    if (sourceChannels == 1) {
        std::memcpy(out, planes[0], sizeof(float) * n);
        return;
    }
    const float* left = planes[0];
    const float* right = planes[1];
    if (sourceChannels == 2) {
        for (int64_t i = 0; i < n; ++i) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }
        return;
    }
    const float share = 1.0f / static_cast<float>(sourceChannels - 1);
    for (int64_t i = 0; i < n; ++i) {
        float extra = 0;
        for (int c = 2; c < sourceChannels; ++c)
            extra += planes[c][i];
        out[2 * i] = (left[i] + extra * share) * 0.5f;
        out[2 * i + 1] = (right[i] + extra * share) * 0.5f;
    }
}

int64_t readVorbis(SoundDecoder& d, float* out, int64_t frames) {
    int64_t done = 0;
    while (done < frames) {
        float** planes = nullptr;
        int section = 0;
        const int want = static_cast<int>(std::min<int64_t>(frames - done, 4096));
        const long got = ov_read_float(d.vorbis, &planes, want, &section);
        if (got == OV_HOLE) continue;
        if (got < 0) return done > 0 ? done : -1;
        if (got == 0) break;
        foldChannels(planes, d.sourceChannels, got, out + done * d.channels);
        done += got;
    }
    d.framePosition += done;
    return done;
}

// ---- Ogg Opus ----

bool openOpus(SoundDecoder& d) {
    int error = 0;
    d.opus = op_open_memory(d.image->data(), d.image->size(), &error);
    if (!d.opus) return false;
    // The library folds every channel layout into stereo at 48 kHz.
    d.channels = 2;
    d.sourceChannels = 2;
    d.rate = 48000;
    const ogg_int64_t total = op_pcm_total(d.opus, -1);
    if (total < 0) return false;
    d.lengthFrames = total;
    if (const OpusTags* tags = op_tags(d.opus, -1)) {
        for (int i = 0; i < tags->comments; ++i)
            if (tags->user_comments[i] && tags->comment_lengths[i] > 0)
                readLoopComment(tags->user_comments[i], static_cast<size_t>(tags->comment_lengths[i]), d);
    }
    return true;
}

int64_t readOpus(SoundDecoder& d, float* out, int64_t frames) {
    int64_t done = 0;
    int holes = 0;
    while (done < frames) {
        const int want = static_cast<int>(std::min<int64_t>(frames - done, 8192));
        const int got = op_read_float_stereo(d.opus, out + done * 2, want * 2);
        if (got == OP_HOLE && ++holes < 64) continue;
        if (got < 0) return done > 0 ? done : -1;
        if (got == 0) break;
        done += got;
    }
    d.framePosition += done;
    return done;
}

// ---- MP3 ----

bool openMp3(SoundDecoder& d) {
    int error = 0;
    d.mp3 = mpg123_new(nullptr, &error);
    if (!d.mp3) return false;
    mpg123_param(d.mp3, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(d.mp3);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(d.mp3, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_replace_reader_handle(d.mp3, mp3Read, mp3Seek, nullptr) != MPG123_OK) return false;
    if (mpg123_open_handle(d.mp3, &d) != MPG123_OK) return false;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(d.mp3, &rate, &channels, &encoding) != MPG123_OK) return false;
    if (encoding != MPG123_ENC_FLOAT_32 || channels < 1 || channels > 2 || rate < 1000) return false;
    // The format must not change midway: the rate and layout are fixed from here.
    mpg123_format_none(d.mp3);
    mpg123_format(d.mp3, rate, channels, MPG123_ENC_FLOAT_32);
    if (mpg123_scan(d.mp3) != MPG123_OK) return false;
    const off_t length = mpg123_length(d.mp3);
    if (length <= 0) return false;
    d.channels = channels;
    d.sourceChannels = channels;
    d.rate = static_cast<int>(rate);
    d.lengthFrames = length;
    return mpg123_seek(d.mp3, 0, SEEK_SET) >= 0;
}

int64_t readMp3(SoundDecoder& d, float* out, int64_t frames) {
    int64_t done = 0;
    const size_t frameBytes = sizeof(float) * d.channels;
    while (done < frames) {
        size_t bytes = 0;
        const size_t want = static_cast<size_t>(std::min<int64_t>(frames - done, 8192)) * frameBytes;
        const int result =
            mpg123_read(d.mp3, reinterpret_cast<unsigned char*>(out + done * d.channels), want, &bytes);
        done += static_cast<int64_t>(bytes / frameBytes);
        if (result == MPG123_DONE) break;
        if (result == MPG123_NEW_FORMAT) continue;
        if (result != MPG123_OK) return done > 0 ? done : -1;
        if (bytes == 0) break;
    }
    d.framePosition += done;
    return done;
}

bool looksLikeMp3(const std::vector<uint8_t>& image) {
    if (image.size() >= 10 && std::memcmp(image.data(), "ID3", 3) == 0) return true;
    return image.size() >= 4 && image[0] == 0xFF && (image[1] & 0xE0) == 0xE0 && (image[1] & 0x06) != 0;
}

// The first Ogg page's packet names the codec.
SoundCodec oggCodec(const std::vector<uint8_t>& image) {
    if (image.size() < 27 || std::memcmp(image.data(), "OggS", 4) != 0) return SoundCodec::None;
    const size_t segments = image[26];
    const size_t packet = 27 + segments;
    if (image.size() < packet + 8) return SoundCodec::None;
    if (std::memcmp(image.data() + packet, "\x01vorbis", 7) == 0) return SoundCodec::Vorbis;
    if (std::memcmp(image.data() + packet, "OpusHead", 8) == 0) return SoundCodec::Opus;
    return SoundCodec::None;
}

}  // namespace

SoundDecoder::~SoundDecoder() {
    Decoder_Close(*this);
}

SoundCodec Decoder_Detect(const std::vector<uint8_t>& image) {
    if (image.size() >= 12 && std::memcmp(image.data(), "RIFF", 4) == 0 &&
        std::memcmp(image.data() + 8, "WAVE", 4) == 0)
        return SoundCodec::Wav;
    const SoundCodec ogg = oggCodec(image);
    if (ogg != SoundCodec::None) return ogg;
    if (looksLikeMp3(image)) return SoundCodec::Mp3;
    return SoundCodec::None;
}

bool Decoder_Open(SoundDecoder& d, SoundImage image) {
    Decoder_Close(d);
    if (!image) return false;
    d.image = std::move(image);
    d.codec = Decoder_Detect(*d.image);
    bool ok = false;
    switch (d.codec) {
        case SoundCodec::Wav:
            ok = openWav(d);
            break;
        case SoundCodec::Vorbis:
            ok = openVorbis(d);
            break;
        case SoundCodec::Opus:
            ok = openOpus(d);
            break;
        case SoundCodec::Mp3:
            ok = openMp3(d);
            break;
        case SoundCodec::None:
            break;
    }
    if (!ok) {
        logRefusal("the file is no sound that can be played, or it is damaged");
        Decoder_Close(d);
        return false;
    }
    if (d.commentLoopStart < 0 || d.commentLoopStart >= d.lengthFrames) d.commentLoopStart = 0;
    if (d.commentLoopLength < 0 || d.commentLoopStart + d.commentLoopLength > d.lengthFrames)
        d.commentLoopLength = 0;
    return true;
}

void Decoder_Close(SoundDecoder& d) {
    if (d.vorbis) {
        ov_clear(d.vorbis);
        delete d.vorbis;
    }
    if (d.opus) op_free(d.opus);
    if (d.mp3) {
        mpg123_close(d.mp3);
        mpg123_delete(d.mp3);
    }
    d.vorbis = nullptr;
    d.opus = nullptr;
    d.mp3 = nullptr;
    d.codec = SoundCodec::None;
    d.channels = d.rate = 0;
    d.lengthFrames = 0;
    d.commentLoopStart = d.commentLoopLength = 0;
    d.framePosition = 0;
    d.readOffset = 0;
    d.wav = WavLayout{};
}

int64_t Decoder_Read(SoundDecoder& d, float* out, int64_t frames) {
    if (frames <= 0) return 0;
    switch (d.codec) {
        case SoundCodec::Wav:
            return readWav(d, out, frames);
        case SoundCodec::Vorbis:
            return readVorbis(d, out, frames);
        case SoundCodec::Opus:
            return readOpus(d, out, frames);
        case SoundCodec::Mp3:
            return readMp3(d, out, frames);
        case SoundCodec::None:
            break;
    }
    return -1;
}

bool Decoder_Seek(SoundDecoder& d, int64_t frame) {
    frame = std::clamp<int64_t>(frame, 0, d.lengthFrames);
    bool ok = false;
    switch (d.codec) {
        case SoundCodec::Wav:
            ok = true;
            break;
        case SoundCodec::Vorbis:
            ok = ov_pcm_seek(d.vorbis, frame) == 0;
            break;
        case SoundCodec::Opus:
            ok = op_pcm_seek(d.opus, frame) == 0;
            break;
        case SoundCodec::Mp3:
            ok = mpg123_seek(d.mp3, static_cast<off_t>(frame), SEEK_SET) >= 0;
            break;
        case SoundCodec::None:
            break;
    }
    if (ok) d.framePosition = frame;
    return ok;
}

}  // namespace platform
