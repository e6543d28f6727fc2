// Vorbis headers read before libvorbis reads them. The library builds the
// tables of a codebook on its stack and keeps them on its heap, as large as
// the header asks, whatever the file's size: a header of some kilobytes
// could have it take gigabytes or overrun its stack. A Vorbis sound (a sound
// file's, or a movie's) is read here first, what its headers make the library
// hold counted, and one past the ceilings never reaches it. A movie's sound
// is copied out and opened as a sound file, so it passes here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The identification header: its channels and rate, and the samples of its
// long block (and of its short one); -1 when it is none, or damaged.
int64_t Vorbis_IdentificationOf(const uint8_t* packet, size_t bytes, int* channels, int* rate,
                                int64_t* shortBlock = nullptr);
// What the codebooks of a set-up header ask libvorbis to build for decoding:
// their entries, and for the books that map entries to vectors, entries
// times dimensions (the values of those vectors).
struct VorbisBooks {
    int64_t entries = 0;
    int64_t values = 0;
};

// What libvorbis holds for the set-up header once it has read it and built
// its books for decoding (its codebooks as read and as built, its floors,
// residues, mappings and modes), read as libvorbis reads it: -1 when it is
// damaged, when a codebook's lengths make no whole tree of codewords, or
// when it names a codebook past kMaxVorbisBookEntries entries or
// kMaxVorbisBookValues values, or codebooks past kMaxVorbisLinkEntries
// entries or kMaxVorbisFileValues values together. books: what its books
// ask; longModes: for each mode, whether its packets decode a long block.
int64_t Vorbis_SetupHeldBytes(const uint8_t* packet, size_t bytes, int channels, int64_t longBlock,
                              VorbisBooks* books = nullptr, std::vector<bool>* longModes = nullptr);

// The block each audio packet of a stream decodes, from its headers.
struct VorbisBlocks {
    int64_t shortBlock = 0;
    int64_t longBlock = 0;
    std::vector<bool> longModes;
};
// The samples of the block an audio packet decodes, by its mode; 0 for a
// packet that is no audio packet or names no mode.
int64_t Vorbis_PacketBlock(const VorbisBlocks& blocks, const uint8_t* packet, size_t bytes);
// What it holds for the comment header: its vendor and comments; -1 when damaged.
int64_t Vorbis_CommentHeldBytes(const uint8_t* packet, size_t bytes);

}  // namespace platform
