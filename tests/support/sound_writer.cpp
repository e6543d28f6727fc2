/*
 * Builds sound files in memory for tests and rewrites Ogg files into altered forms. WAV comes
 * either from libsndfile over an in-memory virtual file or from hand-written RIFF headers. Ogg
 * Vorbis and Opus come from libvorbis and libopus, with opusOf framing Opus packets into pages,
 * and MIDI and silent MP3 are assembled byte by byte. The Ogg rewriters walk pages in place with
 * eachOggPage and, after editing header bytes, recompute each page's checksum. Vorbis set-up
 * header edits go through withSetupHeader, which repacks the three header packets around a remade
 * set-up packet and renumbers the untouched sound pages; VorbisBitsIn, VorbisBits and skipCodebook
 * handle its bit fields, which run least significant first.
 */
#include "support/sound_writer.h"

#include <opus.h>
#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "support/byte_writer.h"

namespace {

// Writes the most significant byte first, as MIDI chunk lengths need.
void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// Writes a MIDI variable-length quantity: seven bits per byte, most significant group first, with
// the top bit set on every byte but the last. For example, 200 becomes 0x81 0x48, and a 32-bit
// value needs at most five bytes. The groups are built low first, then pushed in reverse.
void putVarLength(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = v & 0x7F;
    while (v >>= 7)
        bytes[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
    while (n > 0)
        out.push_back(bytes[--n]);
}

void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// A file in memory for libsndfile's virtual I/O.
struct MemoryFile {
    // bytes grows as libsndfile writes, and at is the current position, which may pass the end
    // after a seek.
    std::vector<uint8_t> bytes;
    sf_count_t at = 0;
};

MemoryFile& fileOf(void* user) {
    return *static_cast<MemoryFile*>(user);
}

// These callbacks let libsndfile read and write a MemoryFile passed as the user pointer, so the
// MemoryFile must outlive the SNDFILE.
SF_VIRTUAL_IO memoryIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) { return static_cast<sf_count_t>(fileOf(user).bytes.size()); };
    io.seek = [](sf_count_t offset, int whence, void* user) {
        MemoryFile& f = fileOf(user);
        const sf_count_t base = whence == SEEK_CUR   ? f.at
                                : whence == SEEK_END ? static_cast<sf_count_t>(f.bytes.size())
                                                     : 0;
        // A seek before the start fails with -1 and leaves the position unchanged. Any whence
        // other than SEEK_CUR or SEEK_END counts from the start.
        if (base + offset < 0) return sf_count_t{-1};
        f.at = base + offset;
        return f.at;
    };
    io.read = [](void* out, sf_count_t count, void* user) {
        MemoryFile& f = fileOf(user);
        // Reading at or past the end returns 0 bytes.
        const sf_count_t left = std::max<sf_count_t>(static_cast<sf_count_t>(f.bytes.size()) - f.at, 0);
        const sf_count_t n = std::min(count, left);
        if (n > 0) std::memcpy(out, f.bytes.data() + f.at, static_cast<size_t>(n));
        f.at += n;
        return n;
    };
    io.write = [](const void* in, sf_count_t count, void* user) {
        MemoryFile& f = fileOf(user);
        // A write past the end grows the buffer first, which zero-fills any gap left by an earlier
        // seek.
        if (f.bytes.size() < static_cast<size_t>(f.at + count))
            f.bytes.resize(static_cast<size_t>(f.at + count));
        std::memcpy(f.bytes.data() + f.at, in, static_cast<size_t>(count));
        f.at += count;
        return count;
    };
    io.tell = [](void* user) { return fileOf(user).at; };
    return io;
}

}  // namespace

// Writes interleaved float samples in the given form. A form without a major type, such as a bare
// sample encoding, is put into a WAV container. The frame count is samples.size() / channels. The
// bytes are taken only after sf_close, which completes the header.
std::vector<uint8_t> MakeWavWithLibsndfile(const std::vector<float>& samples, int rate, int channels,
                                           int form) {
    SF_VIRTUAL_IO io = memoryIo();
    MemoryFile file;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = (form & SF_FORMAT_TYPEMASK) ? form : SF_FORMAT_WAV | form;
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sound)
        throw std::runtime_error(std::string("libsndfile cannot write this WAV: ") + sf_strerror(nullptr));
    sf_writef_float(sound, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(sound);
    return file.bytes;
}

// Decodes any format libsndfile reads into interleaved floats. On failure it returns an empty
// vector and leaves channels and rate untouched; otherwise the output is trimmed to the frames
// actually read.
std::vector<float> DecodeWithLibsndfile(const std::vector<uint8_t>& bytes, int* channels, int* rate) {
    SF_VIRTUAL_IO io = memoryIo();
    MemoryFile file{bytes};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sound) return {};
    std::vector<float> out(static_cast<size_t>(info.frames) * info.channels);
    out.resize(static_cast<size_t>(sf_readf_float(sound, out.data(), info.frames)) * info.channels);
    sf_close(sound);
    if (channels) *channels = info.channels;
    if (rate) *rate = info.samplerate;
    return out;
}

// Writes a WAV with a 44-byte header from 16-bit samples, converting each sample to the chosen
// storage. For float, the sample is divided by 32768, so -32768 becomes -1.0. For 8-bit, the top
// byte is offset by 128, so 0 becomes 128. Wider formats prepend zero bytes, so a 24-bit sample
// holds s times 256.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int rate, int channels, int bits,
                             bool asFloat) {
    const int bytesPerSample = asFloat ? 4 : bits / 8;
    ByteWriter data;
    for (int16_t s : samples) {
        if (asFloat) {
            const float f = s / 32768.0f;
            int32_t raw;
            // The float's bits are copied into an int so that ByteWriter writes them unchanged.
            std::memcpy(&raw, &f, 4);
            data.Int32(raw);
        } else if (bits == 8) {
            data.Byte((s >> 8) + 128);
        } else {
            // Wider samples carry the 16-bit value in their top bytes.
            for (int pad = 16; pad < bits; pad += 8)
                data.Byte(0);
            data.Int16(s);
        }
    }
    ByteWriter out;
    // The RIFF size is 36 plus the data size: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the
    // data chunk header.
    out.Bytes(std::string("RIFF"))
        .Int32(static_cast<int32_t>(36 + data.Size()))
        .Bytes(std::string("WAVEfmt "));
    // Format tag 3 marks float data and 1 marks integer PCM. The byte rate and block align follow
    // from channels and bytes per sample; for example, 44100 Hz stereo 16-bit gives 176400 and 4.
    out.Int32(16).Int16(asFloat ? 3 : 1).Int16(channels).Int32(rate).Int32(rate * channels * bytesPerSample);
    out.Int16(channels * bytesPerSample).Int16(bytesPerSample * 8);
    out.Bytes(std::string("data")).Int32(static_cast<int32_t>(data.Size())).Bytes(data.Data());
    return out.Data();
}

// Writes a 16-bit PCM WAV with an extensible fmt chunk, so the channel mask reaches the reader.
// Its 40-byte fmt chunk makes the RIFF size 60 plus the data size.
std::vector<uint8_t> MakeExtensibleWav(const std::vector<int16_t>& samples, int rate, int channels,
                                       uint32_t channelMask) {
    ByteWriter data;
    for (int16_t s : samples)
        data.Int16(s);
    ByteWriter out;
    out.Bytes(std::string("RIFF"))
        .Int32(static_cast<int32_t>(60 + data.Size()))
        .Bytes(std::string("WAVEfmt "));
    out.Int32(40).Int16(0xFFFE).Int16(channels).Int32(rate).Int32(rate * channels * 2);
    // Writes the block align, 16 bits per sample, 22 extra bytes, 16 valid bits, and then the
    // channel mask.
    out.Int16(channels * 2).Int16(16).Int16(22).Int16(16).Int32(static_cast<int32_t>(channelMask));
    // The PCM sub-format: KSDATAFORMAT_SUBTYPE_PCM.
    out.Bytes(std::vector<uint8_t>{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA,
                                   0x00, 0x38, 0x9B, 0x71});
    out.Bytes(std::string("data")).Int32(static_cast<int32_t>(data.Size())).Bytes(data.Data());
    return out.Data();
}

// Writes the same sine sample to every channel of a frame, interleaved.
std::vector<float> SineWave(int frames, int rate, double frequency, double amplitude, int channels) {
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const float v = static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * i / rate));
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i) * channels + c] = v;
    }
    return out;
}

// A 220 Hz stereo tone at 0.2 is joined by three partials at 0.08 each. Their level scales from 1
// to just under 1.5 over each run of 7919 interleaved samples, so the signal does not simply
// repeat. The peak stays below 0.2 + 3 × 0.08 × 1.5 = 0.56.
std::vector<float> MusicLikeSound(int frames, int rate) {
    std::vector<float> out = SineWave(frames, rate, 220, 0.2, 2);
    for (double f : {330.0, 441.0, 587.0}) {
        const std::vector<float> partial = SineWave(frames, rate, f, 0.08, 2);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] += partial[i] * static_cast<float>(1.0 + 0.5 * (i % 7919) / 7919.0);
    }
    return out;
}

// Encodes interleaved floats with libvorbis in quality-based VBR into one Ogg stream with serial
// 1. The three header packets are flushed first, so they end on pages of their own before any
// sound. Throws if the encoder rejects the channel count, rate or quality.
std::vector<uint8_t> MakeOggVorbis(const std::vector<float>& samples, int rate, int channels,
                                   const std::vector<std::string>& comments, float quality) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
        throw std::runtime_error("vorbis encoder");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const std::string& c : comments)
        vorbis_comment_add(&comment, c.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    std::vector<uint8_t> out;
    ogg_page page;
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);

    const int frames = static_cast<int>(samples.size() / channels);
    // The last turn writes no samples, which ends the stream.
    for (int at = 0;; at += 1024) {
        // Feeds 1024 frames per turn. For 2500 frames, the turns write 1024, 1024, 452 and then 0;
        // the empty write marks the end of input.
        const int n = std::max(0, std::min(1024, frames - at));
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[static_cast<size_t>(at + i) * channels + c];
        }
        vorbis_analysis_wrote(&dsp, n);
        // Drains every block available so far into packets. Pages are taken out only when full.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    appendPage(out, page);
            }
        }
        // The loop breaks only after the blocks from the empty write are drained, so the final
        // packets are not lost.
        if (n <= 0) break;
    }
    // This final flush writes out the partly filled last page.
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

namespace {

// Calls visit(page) for each page of a well-formed Ogg file, in place.
template <class Visit>
void eachOggPage(std::vector<uint8_t>& file, Visit visit) {
    // Each page is a 27-byte header whose byte 26 counts the segment sizes that follow it; their
    // sum is the body size. The walk stops when fewer than 27 bytes remain and checks no capture
    // pattern, so it needs well-formed input. Each ogg_page points into file, so visit can edit it
    // in place.
    for (size_t at = 0; at + 27 <= file.size();) {
        const size_t segments = file[at + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += file[at + 27 + i];
        ogg_page page{file.data() + at, static_cast<long>(27 + segments), file.data() + at + 27 + segments,
                      static_cast<long>(body)};
        visit(page);
        at += 27 + segments + body;
    }
}

// Bits written least significant first, as Vorbis packs its headers.
struct VorbisBits {
    std::vector<uint8_t> bytes;
    size_t bit = 0;
    // Writes the low count bits of value, least significant first, and appends a zero byte
    // whenever the cursor moves into a new byte.
    void Put(uint64_t value, int count) {
        for (int i = 0; i < count; ++i, ++bit) {
            if (bit / 8 >= bytes.size()) bytes.push_back(0);
            if ((value >> i) & 1) bytes[bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
        }
    }
};

// Reads from data starting at bit, which callers may set to resume at a known place. Throws
// instead of reading past the end of the bytes.
struct VorbisBitsIn {
    const uint8_t* data;
    size_t bytes;
    size_t bit = 0;
    uint64_t Take(int count) {
        if (bit + static_cast<size_t>(count) > bytes * 8) throw std::runtime_error("short Vorbis header");
        uint64_t value = 0;
        for (int i = 0; i < count; ++i, ++bit)
            value |= uint64_t{(data[bit / 8] >> (bit % 8)) & 1u} << i;
        return value;
    }
};

// Counts the bits value needs: 5 gives 3, and 0 gives 0.
int bitsOf(uint64_t value) {
    int bits = 0;
    for (; value; value >>= 1)
        ++bits;
    return bits;
}

// The values of a lattice book: the greatest v with v^dimensions at most entries.
uint64_t latticeValues(uint64_t entries, int dimensions) {
    // Counts up from 1 using floating-point powers. For example, 81 entries in 4 dimensions give
    // 3, since 3^4 = 81 and 4^4 = 256. The result is never below 1.
    uint64_t values = 1;
    while (std::pow(static_cast<double>(values + 1), dimensions) <= static_cast<double>(entries))
        ++values;
    return values;
}

// Passes one codebook of a set-up header; lengthAt(bit) is told where each
// codeword length of an unordered book stands (5 bits, the length less one).
void skipCodebook(VorbisBitsIn& in, const std::function<void(size_t)>& lengthAt = nullptr) {
    // Checks the 24-bit sync pattern, then reads the dimensions and the entry count.
    if (in.Take(24) != 0x564342) throw std::runtime_error("no codebook");
    const uint64_t dim = in.Take(16);
    const uint64_t entries = in.Take(24);
    // In an unordered book with the sparse flag set, each entry has a presence bit, and only
    // present entries carry a 5-bit length.
    if (in.Take(1) == 0) {
        const bool sparse = in.Take(1) != 0;
        for (uint64_t i = 0; i < entries; ++i) {
            if (sparse && !in.Take(1)) continue;
            if (lengthAt) lengthAt(in.bit);
            in.Take(5);
        }
    } else {
        // An ordered book has a 5-bit starting length, then counts of entries per length. Each
        // count is as wide as bitsOf of the entries still left, and the counts continue until all
        // entries are covered.
        in.Take(5);
        for (uint64_t i = 0; i < entries;)
            i += in.Take(bitsOf(entries - i));
    }
    // Lookup type 0 has no value table. Other types have two 32-bit floats, a 4-bit value width
    // less one and a sequence flag, then the values: latticeValues of them for type 1, and entries
    // times dimensions otherwise.
    const uint64_t mapType = in.Take(4);
    if (mapType == 0) return;
    in.Take(32);
    in.Take(32);
    const int quantBits = static_cast<int>(in.Take(4)) + 1;
    in.Take(1);
    const uint64_t values = mapType == 1 ? latticeValues(entries, static_cast<int>(dim)) : entries * dim;
    for (uint64_t i = 0; i < values; ++i)
        in.Take(quantBits);
}

}  // namespace

// Joins links copies of one Ogg stream, giving copy i the serial number i + 1 in bytes 14 to 17,
// little-endian. Each link is thus its own logical stream, while page numbers and granule
// positions stay as in the source. Each page's checksum is recomputed after the serial changes.
std::vector<uint8_t> JoinAsOggChain(const std::vector<uint8_t>& link, int links) {
    std::vector<uint8_t> chain;
    chain.reserve(link.size() * static_cast<size_t>(links));
    for (int i = 0; i < links; ++i) {
        std::vector<uint8_t> copy = link;
        eachOggPage(copy, [&](ogg_page& page) {
            const uint32_t serial = static_cast<uint32_t>(i) + 1;
            for (int b = 0; b < 4; ++b)
                page.header[14 + b] = static_cast<uint8_t>(serial >> (8 * b));
            ogg_page_checksum_set(&page);
        });
        chain.insert(chain.end(), copy.begin(), copy.end());
    }
    return chain;
}

namespace {

// The file with its set-up header made anew from the old one's bytes; the
// sound's pages are kept as they are, numbered on from the new header pages.
std::vector<uint8_t> withSetupHeader(
    const std::vector<uint8_t>& file,
    const std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)>& remake) {
    // Works on a copy, because eachOggPage needs writable bytes.
    std::vector<uint8_t> pages = file;
    ogg_stream_state in;
    bool started = false;
    std::vector<std::vector<uint8_t>> headers;
    size_t headerPages = 0;
    size_t soundAt = 0;
    uint32_t serial = 0;
    eachOggPage(pages, [&](ogg_page& page) {
        // Pages after the one that completes the third packet are left alone. headerPages counts
        // the pages fed, and soundAt is where the last of them ends, so everything from there on
        // is kept byte for byte.
        if (headers.size() == 3) return;
        if (!started) {
            serial = static_cast<uint32_t>(ogg_page_serialno(&page));
            ogg_stream_init(&in, static_cast<int>(serial));
            started = true;
        }
        ogg_stream_pagein(&in, &page);
        ++headerPages;
        soundAt = static_cast<size_t>(page.body + page.body_len - pages.data());
        ogg_packet packet;
        while (headers.size() < 3 && ogg_stream_packetout(&in, &packet) == 1)
            headers.emplace_back(packet.packet, packet.packet + packet.bytes);
    });
    if (started) ogg_stream_clear(&in);
    if (headers.size() != 3) throw std::runtime_error("no Vorbis headers");
    // Only the third packet, the set-up header, is remade; the identification and comment packets
    // are kept as they are.
    headers[2] = remake(headers[2]);

    ogg_stream_state out;
    ogg_stream_init(&out, static_cast<int>(serial));
    // Repacks the three packets as numbers 0 to 2 under the old serial, with the first marked as
    // the start of the stream. Flushing then puts them on pages of their own.
    for (size_t i = 0; i < 3; ++i) {
        ogg_packet packet{};
        packet.packet = headers[i].data();
        packet.bytes = static_cast<long>(headers[i].size());
        packet.b_o_s = i == 0;
        packet.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&out, &packet);
    }
    std::vector<uint8_t> result;
    ogg_page made;
    size_t madePages = 0;
    while (ogg_stream_flush(&out, &made)) {
        appendPage(result, made);
        ++madePages;
    }
    ogg_stream_clear(&out);
    std::vector<uint8_t> sound(pages.begin() + static_cast<std::ptrdiff_t>(soundAt), pages.end());
    eachOggPage(sound, [&](ogg_page& page) {
        // Shifts page numbers by the change in header page count. For example, if the old headers
        // took 2 pages and the new ones take 3, old page 2 becomes page 3. Checksums are reset
        // after the edit.
        const uint32_t number = static_cast<uint32_t>(ogg_page_pageno(&page) - headerPages + madePages);
        for (int b = 0; b < 4; ++b)
            page.header[18 + b] = static_cast<uint8_t>(number >> (8 * b));
        ogg_page_checksum_set(&page);
    });
    result.insert(result.end(), sound.begin(), sound.end());
    return result;
}

// The file with `books` codebooks added to its set-up header after its own,
// each written by writeBook.
std::vector<uint8_t> withBooksAdded(const std::vector<uint8_t>& file, size_t books,
                                    const std::function<void(size_t, VorbisBits&)>& writeBook) {
    // The set-up packet starts with 56 bits, a type byte and six more, followed by an 8-bit
    // codebook count less one. Skipping every book finds where the books end.
    return withSetupHeader(file, [&](const std::vector<uint8_t>& old) {
        VorbisBitsIn bits{old.data(), old.size()};
        bits.Take(56);
        const uint64_t count = bits.Take(8) + 1;
        const size_t booksAt = bits.bit;
        for (uint64_t i = 0; i < count; ++i)
            skipCodebook(bits);
        VorbisBits written;
        for (int i = 0; i < 7; ++i)
            written.Put(old[static_cast<size_t>(i)], 8);
        // Copies the first seven bytes unchanged, then writes the raised count; with 2 old books
        // and 3 added, the field holds 4.
        written.Put(count + books - 1, 8);
        VorbisBitsIn copy{old.data(), old.size(), booksAt};
        // Old books are copied bit by bit, because a book can end at any bit. Next come the new
        // books, then the rest of the old header from the end of the books through the last bit of
        // its final byte.
        while (copy.bit < bits.bit)
            written.Put(copy.Take(1), 1);
        for (size_t i = 0; i < books; ++i)
            writeBook(i, written);
        while (copy.bit < old.size() * 8)
            written.Put(copy.Take(1), 1);
        return written.bytes;
    });
}

}  // namespace

std::vector<uint8_t> WithExtraVorbisCodebooks(const std::vector<uint8_t>& file, int books, int64_t entries) {
    // Adds books ordered, one-dimensional books whose entries all share one codeword length, one
    // less than bitsOf(entries), with no lookup table. For example, 8 entries get length 3, stored
    // as 2, and a single count of 8 covers them all.
    const int length = bitsOf(static_cast<uint64_t>(entries)) - 1;
    return withBooksAdded(file, static_cast<size_t>(books), [&](size_t, VorbisBits& written) {
        written.Put(0x564342, 24);
        written.Put(1, 16);
        written.Put(static_cast<uint64_t>(entries), 24);
        written.Put(1, 1);  // ordered: every entry of one length
        written.Put(static_cast<uint64_t>(length - 1), 5);
        written.Put(static_cast<uint64_t>(entries), bitsOf(static_cast<uint64_t>(entries)));
        written.Put(0, 4);
    });
}

std::vector<uint8_t> WithExtraVorbisCodebooks(const std::vector<uint8_t>& file,
                                              const std::vector<VorbisCodebook>& books) {
    return withBooksAdded(file, books.size(), [&](size_t index, VorbisBits& written) {
        const VorbisCodebook& book = books[index];
        const uint64_t entries = book.lengths.size();
        // A book is written as sparse when any of its lengths is 0. In that case only entries with
        // a non-zero length carry a 5-bit length less one.
        const bool sparse = std::count(book.lengths.begin(), book.lengths.end(), 0) > 0;
        written.Put(0x564342, 24);
        written.Put(static_cast<uint64_t>(book.dimensions), 16);
        written.Put(entries, 24);
        written.Put(0, 1);  // unordered: each entry's length in turn
        written.Put(sparse ? 1 : 0, 1);
        for (uint8_t length : book.lengths) {
            if (sparse) written.Put(length > 0 ? 1 : 0, 1);
            if (length > 0) written.Put(length - 1u, 5);
        }
        if (!book.lattice) {
            written.Put(0, 4);
            return;
        }
        // Lattice books use lookup type 1 with a zero minimum and step, one-bit values and no
        // sequence flag. They are followed by latticeValues zero bits for the values.
        written.Put(1, 4);
        written.Put(0, 32);  // the least value and the step, as floats packed by Vorbis
        written.Put(0, 32);
        written.Put(0, 4);  // one bit a value
        written.Put(0, 1);
        for (uint64_t i = latticeValues(entries, book.dimensions); i > 0; --i)
            written.Put(0, 1);
    });
}

// Reports whether libvorbis accepts all three header packets and then sets up a decoder, which
// builds the codebooks. Fewer than three packets, or any rejected header, give false.
bool LibvorbisBuildsCodebooks(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> pages = file;
    ogg_stream_state stream;
    bool started = false;
    std::vector<std::vector<uint8_t>> headers;
    eachOggPage(pages, [&](ogg_page& page) {
        if (headers.size() == 3) return;
        if (!started) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            started = true;
        }
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (headers.size() < 3 && ogg_stream_packetout(&stream, &packet) == 1)
            headers.emplace_back(packet.packet, packet.packet + packet.bytes);
    });
    if (started) ogg_stream_clear(&stream);
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    bool read = headers.size() == 3;
    // Feeds the headers in order as packets 0 to 2 and stops at the first rejection.
    for (size_t i = 0; read && i < 3; ++i) {
        ogg_packet packet{};
        packet.packet = headers[i].data();
        packet.bytes = static_cast<long>(headers[i].size());
        packet.b_o_s = i == 0;
        packet.packetno = static_cast<ogg_int64_t>(i);
        read = vorbis_synthesis_headerin(&info, &comment, &packet) == 0;
    }
    bool built = false;
    if (read) {
        vorbis_dsp_state dsp;
        built = vorbis_synthesis_init(&dsp, &info) == 0;
        if (built) vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return built;
}

// Changes one codeword length to a single bit: the first length above one bit in the last
// unordered book that has one. Ordered books are never touched, since skipCodebook reports lengths
// only for unordered books. Throws when no unordered book has such a length.
std::vector<uint8_t> WithOverfilledVorbisCodebook(const std::vector<uint8_t>& file) {
    return withSetupHeader(file, [](const std::vector<uint8_t>& old) {
        VorbisBitsIn bits{old.data(), old.size()};
        bits.Take(56);
        const uint64_t count = bits.Take(8) + 1;
        // The first length of more than a bit in the last book that has one.
        size_t shortened = 0;
        for (uint64_t i = 0; i < count; ++i) {
            size_t inBook = 0;
            skipCodebook(bits, [&](size_t at) {
                VorbisBitsIn length{old.data(), old.size(), at};
                // Bit 0 can never hold a length, because the header starts with 64 bits of type,
                // name and count, so 0 stands for none found.
                if (!inBook && length.Take(5) > 0) inBook = at;
            });
            if (inBook) shortened = inBook;
        }
        if (!shortened) throw std::runtime_error("no codeword longer than a bit in an unordered book");
        std::vector<uint8_t> header = old;
        // Clearing the five bits sets the stored length less one to 0, which is a length of 1.
        for (size_t bit = shortened; bit < shortened + 5; ++bit)
            header[bit / 8] &= static_cast<uint8_t>(~(1u << (bit % 8)));
        return header;
    });
}

// Collects the byte offset of each page header, working on a copy because eachOggPage needs
// writable bytes.
std::vector<size_t> OggPageOffsets(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> pages = file;
    std::vector<size_t> offsets;
    eachOggPage(pages,
                [&](ogg_page& page) { offsets.push_back(static_cast<size_t>(page.header - pages.data())); });
    return offsets;
}

// Repeats a 32-byte page-like unit and cuts the result to bytes, so 70 bytes give two units and
// six bytes of a third. beginStreams sets the beginning-of-stream flag alongside the continuation
// flag in the header type byte.
std::vector<uint8_t> FalseOggPages(size_t bytes, bool beginStreams) {
    // "OggS", the version, the header type, then the granule position, the
    // serial number, the page number and the checksum, the count of segments
    // and five bytes more: all 0xFF but the count, so that the segment
    // sizes that follow it are large, and no byte 0, so that the text of a
    // comment can carry them.
    std::vector<uint8_t> unit = {'O', 'g', 'g', 'S', 0xFF, static_cast<uint8_t>(beginStreams ? 0x03 : 0x01)};
    unit.resize(32, 0xFF);
    std::vector<uint8_t> out;
    out.reserve(bytes + unit.size());
    while (out.size() < bytes)
        out.insert(out.end(), unit.begin(), unit.end());
    out.resize(bytes);
    return out;
}

namespace {

// Ogg Opus of stereo packets of 20 ms each (960 samples at 48 kHz, less the
// 312 samples of pre-skip), with "KEY=value" comments.
std::vector<uint8_t> opusOf(const std::vector<std::vector<uint8_t>>& packets,
                            const std::vector<std::string>& comments) {
    // Writes OpusHead with version 1, two channels, 312 samples of pre-skip, a 48000 Hz input
    // rate, zero output gain and channel mapping family 0.
    constexpr int kPreSkip = 312;
    ByteWriter headWriter;
    headWriter.Bytes(std::string("OpusHead")).Byte(1).Byte(2).Int16(kPreSkip).Int32(48000).Int16(0).Byte(0);
    std::vector<uint8_t> head = headWriter.Data();
    ByteWriter tagsWriter;
    const std::string vendor = "engine tests";
    // Writes OpusTags: the vendor string, the comment count, then each comment, with each string
    // preceded by its length as 32 bits.
    tagsWriter.Bytes(std::string("OpusTags")).Int32(static_cast<int32_t>(vendor.size())).Bytes(vendor);
    tagsWriter.Int32(static_cast<int32_t>(comments.size()));
    for (const std::string& c : comments)
        tagsWriter.Int32(static_cast<int32_t>(c.size())).Bytes(c);
    std::vector<uint8_t> tags = tagsWriter.Data();
    ogg_stream_state stream;
    // Uses serial 7. Head and tags are each flushed onto a page of their own before any audio.
    ogg_stream_init(&stream, 7);
    std::vector<uint8_t> out;
    ogg_page page;
    const auto packetIn = [&](const std::vector<uint8_t>& bytes, bool first, bool last, int64_t granule,
                              int64_t number) {
        ogg_packet packet{};
        packet.packet = const_cast<uint8_t*>(bytes.data());
        packet.bytes = static_cast<long>(bytes.size());
        packet.b_o_s = first;
        packet.e_o_s = last;
        packet.granulepos = granule;
        packet.packetno = number;
        ogg_stream_packetin(&stream, &packet);
    };
    packetIn(head, true, false, 0, 0);
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);
    packetIn(tags, false, false, 0, 1);
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);
    const auto count = static_cast<int64_t>(packets.size());
    for (int64_t i = 0; i < count; ++i) {
        // Audio packet i is numbered i + 2 and ends at granule (i + 1) × 960. Three packets end at
        // 2880, of which 2568 samples play after pre-skip. Only the last packet sets end of
        // stream, and pageout lets libogg gather packets into full pages.
        packetIn(packets[static_cast<size_t>(i)], false, i == count - 1, (i + 1) * 960, i + 2);
        while (ogg_stream_pageout(&stream, &page))
            appendPage(out, page);
    }
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);
    ogg_stream_clear(&stream);
    return out;
}

}  // namespace

// Builds packets copies of one single-byte packet.
std::vector<uint8_t> MakeSilentOpus(int packets, const std::vector<std::string>& comments) {
    // A lone table-of-contents byte: one CELT frame of 20 ms that carries no data, which decodes as silence.
    return opusOf(std::vector<std::vector<uint8_t>>(static_cast<size_t>(packets), {0xFC}), comments);
}

// Takes interleaved stereo at 48 kHz and encodes it 960 frames, or 1920 floats, at a time at 128
// kbit/s, with each packet at most 1500 bytes. The last chunk is zero-padded, so 2500 floats give
// two packets. Empty input gives a stream with only its two header pages.
std::vector<uint8_t> MakeOpus(const std::vector<float>& stereo) {
    int error = 0;
    OpusEncoder* encoder = opus_encoder_create(48000, 2, OPUS_APPLICATION_AUDIO, &error);
    if (!encoder) throw std::runtime_error("opus encoder");
    opus_encoder_ctl(encoder, OPUS_SET_BITRATE(128000));
    std::vector<std::vector<uint8_t>> packets;
    std::vector<float> frame(960 * 2);
    for (size_t at = 0; at < stereo.size(); at += frame.size()) {
        // Clears the frame so that a short final chunk is padded with silence.
        std::fill(frame.begin(), frame.end(), 0.0f);
        std::copy(stereo.begin() + static_cast<std::ptrdiff_t>(at),
                  stereo.begin() + static_cast<std::ptrdiff_t>(std::min(stereo.size(), at + frame.size())),
                  frame.begin());
        std::vector<uint8_t> packet(1500);
        const int bytes = opus_encode_float(encoder, frame.data(), 960, packet.data(), 1500);
        if (bytes < 0) throw std::runtime_error("opus encoder");
        packet.resize(static_cast<size_t>(bytes));
        packets.push_back(std::move(packet));
    }
    opus_encoder_destroy(encoder);
    return opusOf(packets, {});
}

// Returns the header pages once, then the sound pages times times over. Each repeat's granule
// positions are shifted by the granule of the last sound page, and page numbers continue across
// repeats. For example, Opus with 3 sound pages ending at 2880, repeated twice, gives pages 2 to
// 4, then 5 to 7 with granules raised by 2880. times 0 gives the headers alone.
std::vector<uint8_t> RepeatOggSound(const std::vector<uint8_t>& file, int times) {
    std::vector<uint8_t> pages = file;
    // The header packets end on a page of their own: three for Vorbis, two for Opus.
    size_t headerPackets = file.size() > 36 && std::memcmp(file.data() + 28, "Opus", 4) == 0 ? 2 : 3;
    size_t headerBytes = 0;
    int64_t headerPages = 0;
    std::vector<std::pair<size_t, size_t>> sound;  // offset and bytes of each page after the headers
    int64_t granules = 0;
    eachOggPage(pages, [&](ogg_page& page) {
        const size_t at = static_cast<size_t>(page.header - pages.data());
        const size_t bytes = static_cast<size_t>(page.header_len + page.body_len);
        if (headerPackets == 0) {
            sound.push_back({at, bytes});
            granules = ogg_page_granulepos(&page);
            return;
        }
        // Each lacing value under 255 ends a packet. Pages count as header pages until all the
        // header packets have ended.
        for (long i = 0; i < page.header[26]; ++i)
            if (page.header[27 + i] < 255 && headerPackets > 0) --headerPackets;
        headerBytes = at + bytes;
        ++headerPages;
    });
    std::vector<uint8_t> out(pages.begin(), pages.begin() + static_cast<std::ptrdiff_t>(headerBytes));
    for (int r = 0; r < times; ++r) {
        for (size_t i = 0; i < sound.size(); ++i) {
            std::vector<uint8_t> copy(
                pages.begin() + static_cast<std::ptrdiff_t>(sound[i].first),
                pages.begin() + static_cast<std::ptrdiff_t>(sound[i].first + sound[i].second));
            // Builds a page view over the copy, so the checksum covers the edited bytes.
            ogg_page page{copy.data(), 27 + copy[26], copy.data() + 27 + copy[26],
                          static_cast<long>(copy.size()) - 27 - copy[26]};
            const int64_t granule = ogg_page_granulepos(&page) + r * granules;
            const auto number = static_cast<uint32_t>(headerPages + r * static_cast<int64_t>(sound.size()) +
                                                      static_cast<int64_t>(i));
            for (int b = 0; b < 8; ++b)
                copy[6 + b] = static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * b));
            for (int b = 0; b < 4; ++b)
                copy[18 + b] = static_cast<uint8_t>(number >> (8 * b));
            // Clears the end-of-stream bit, 0x04 of the header type byte, on every repeat but the
            // last.
            if (r + 1 < times) copy[5] &= static_cast<uint8_t>(~4u);
            ogg_page_checksum_set(&page);
            out.insert(out.end(), copy.begin(), copy.end());
        }
    }
    return out;
}

// Builds a format-0 MIDI file with one track. The track holds a tempo event, program 0 on all 16
// channels, an optional controller 111 event with value 0 on channel 0 at loopTick, and a note-on
// and note-off for each note. The end-of-track event falls at endTick when that is positive,
// otherwise at the last note's end, but never before the last event.
std::vector<uint8_t> MakeMidiFile(const std::vector<MidiNote>& notes, int loopTick, int endTick) {
    struct Raw {
        int tick;
        int order;
        std::vector<uint8_t> bytes;
    };
    std::vector<Raw> events;
    // 500,000 microseconds a quarter note.
    events.push_back({0, 0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}});
    for (int channel = 0; channel < 16; ++channel)
        events.push_back({0, 1, {static_cast<uint8_t>(0xC0 | channel), 0}});
    if (loopTick >= 0) events.push_back({loopTick, 2, {0xB0, 111, 0}});
    int last = 0;
    for (const MidiNote& n : notes) {
        const uint8_t ch = static_cast<uint8_t>(n.channel & 0x0F);
        events.push_back({n.tick,
                          4,
                          {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(n.key),
                           static_cast<uint8_t>(n.velocity)}});
        events.push_back(
            {n.tick + n.length, 3, {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(n.key), 0}});
        last = std::max(last, n.tick + n.length);
    }
    // Events on the same tick are ordered by key: tempo, programs, the controller, note-offs, then
    // note-ons. A note ending where another starts on the same key is thus released before the new
    // one sounds, and stable_sort keeps input order within a key.
    std::stable_sort(events.begin(), events.end(), [](const Raw& a, const Raw& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> track;
    int tick = 0;
    for (const Raw& e : events) {
        // Writes delta times. For example, a note from tick 0 of length 480 writes its note-off
        // delta as 480, the bytes 0x83 0x60.
        putVarLength(track, static_cast<uint32_t>(e.tick - tick));
        tick = e.tick;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    const int end = std::max(endTick > 0 ? endTick : last, tick);
    putVarLength(track, static_cast<uint32_t>(end - tick));
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    putBe32(out, 6);
    // Sets the header fields to format 0, one track and 0x01E0, which is 480 ticks per quarter
    // note.
    out.insert(out.end(), {0, 0, 0, 1, 0x01, 0xE0});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    putBe32(out, static_cast<uint32_t>(track.size()));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

// Builds frames frames of 417 bytes each: a fixed four-byte header followed by zeros. Zero frames
// give an empty vector.
std::vector<uint8_t> MakeSilentMp3(int frames) {
    std::vector<uint8_t> out;
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> frame(417, 0);
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = 0x90;
        frame[3] = 0x00;
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}
