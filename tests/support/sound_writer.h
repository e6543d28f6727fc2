// Writers of the sound files the engine plays: WAV of given samples (by
// hand, or in any form by libsndfile), Ogg Vorbis made with libvorbisenc
// (with comments such as "LOOPSTART=100"), Ogg Opus (silent, or made with
// libopus), silent MP3, and standard MIDI files from a list of events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Samples interleaved, as 16-bit values; written with 8, 16, 24 or 32 bits
// per sample (wider forms shift the value up, 8-bit keeps the top byte), or
// as 32-bit float when asFloat.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int rate, int channels, int bits = 16,
                             bool asFloat = false);

// 16-bit WAV in the extensible form (WAVE_FORMAT_EXTENSIBLE), whose channel
// mask names the speakers of its channels (0: none named).
std::vector<uint8_t> MakeExtensibleWav(const std::vector<int16_t>& samples, int rate, int channels,
                                       uint32_t channelMask);

// WAV written by libsndfile from interleaved samples, in the form its format
// code names (SF_FORMAT_PCM_16, SF_FORMAT_IMA_ADPCM, SF_FORMAT_GSM610, ...;
// with SF_FORMAT_WAVEX the extensible header).
std::vector<uint8_t> MakeWavWithLibsndfile(const std::vector<float>& samples, int rate, int channels,
                                           int form);

// A sound file as libsndfile itself decodes it, read whole from the bytes
// given: interleaved floats (empty when it does not open), with its channels
// and rate.
std::vector<float> DecodeWithLibsndfile(const std::vector<uint8_t>& file, int* channels = nullptr,
                                        int* rate = nullptr);

// A sine of the given frequency and amplitude (0-1), mono or stereo (both
// sides the same).
std::vector<float> SineWave(int frames, int rate, double frequency, double amplitude, int channels);

// Stereo of a few partials whose levels wander, so that an encoder has
// something like music to code.
std::vector<float> MusicLikeSound(int frames, int rate);

// Ogg Vorbis of interleaved float samples, with "KEY=value" comments, at the
// encoder's quality (-0.1 to 1.0).
std::vector<uint8_t> MakeOggVorbis(const std::vector<float>& samples, int rate, int channels,
                                   const std::vector<std::string>& comments = {}, float quality = 0.4f);

// A chain (files joined end to end) of links copies of an Ogg file of one
// stream, each under a serial number of its own.
std::vector<uint8_t> JoinAsOggChain(const std::vector<uint8_t>& link, int links);

// The Ogg Vorbis file with codebooks added to its set-up header, each of the
// given entries (a power of two), all of one length and used by nothing: its
// sound is the same, and a decoder builds the books' tables all the same.
std::vector<uint8_t> WithExtraVorbisCodebooks(const std::vector<uint8_t>& file, int books, int64_t entries);

// A codebook of a Vorbis set-up header: the length of each entry's codeword
// (0 leaves the entry unused), its dimensions, and whether it maps its
// entries to the vectors of a lattice (of the fewest values its entries and
// dimensions take, each of one bit).
struct VorbisCodebook {
    std::vector<uint8_t> lengths;
    int dimensions = 1;
    bool lattice = false;
};

// The Ogg Vorbis file with these codebooks added to its set-up header, used
// by nothing, whatever their lengths make: a tree of codewords, or none.
std::vector<uint8_t> WithExtraVorbisCodebooks(const std::vector<uint8_t>& file,
                                              const std::vector<VorbisCodebook>& books);

// The Ogg Vorbis file with one codeword made one bit long in the last book
// of its set-up header that lists its lengths one by one (and has one longer
// than a bit): in the encoder's files, the book with which a residue reads
// its partitions. The book's lengths over-fill its tree of codewords.
std::vector<uint8_t> WithOverfilledVorbisCodebook(const std::vector<uint8_t>& file);

// Whether libvorbis itself builds the codebooks of the file's set-up header
// for decoding (false too when it cannot read the headers).
bool LibvorbisBuildsCodebooks(const std::vector<uint8_t>& file);

// The offsets of the pages of a well-formed Ogg file.
std::vector<size_t> OggPageOffsets(const std::vector<uint8_t>& file);

// Bytes that hold "OggS" every 32 bytes, each claiming 255 segments of some
// 58 KB in all and none of them a page, as their checksums are wrong; none is
// 0, so that they may stand in a comment's text. beginStreams: each claims to
// begin a stream.
std::vector<uint8_t> FalseOggPages(size_t bytes, bool beginStreams = false);

// Ogg Opus of silent 20 ms stereo packets (960 samples each at 48 kHz, less
// the 312 samples of pre-skip), with "KEY=value" comments.
std::vector<uint8_t> MakeSilentOpus(int packets, const std::vector<std::string>& comments = {});

// Ogg Opus coded by libopus at 128 kbit/s from interleaved stereo at 48 kHz.
std::vector<uint8_t> MakeOpus(const std::vector<float>& stereo);

// An Ogg Vorbis or Opus file of one stream, as the writers make it, with the
// pages of its sound written `times` times one after the other, their
// granule positions and page numbers carried on: a long file at the cost of
// a short one.
std::vector<uint8_t> RepeatOggSound(const std::vector<uint8_t>& file, int times);

// Digital silence in MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, stereo).
std::vector<uint8_t> MakeSilentMp3(int frames);

struct MidiNote {
    int tick = 0;
    int length = 0;  // ticks
    int key = 60;
    int velocity = 100;
    int channel = 0;
};

// A format-0 file at 480 ticks per quarter and 120 beats per minute (500 ms a
// quarter), program 0 on every channel, the notes, and a loop marker
// (controller 111) at loopTick when that is 0 or more. The song ends at
// endTick (or after its last note when 0).
std::vector<uint8_t> MakeMidiFile(const std::vector<MidiNote>& notes, int loopTick = -1, int endTick = 0);
