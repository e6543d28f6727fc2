// What is read of an Ogg sound file before a decoding library sees it: the
// links it holds (files joined end to end: a chain), and for Vorbis what the
// library will hold to decode each link (vorbis_headers.h). libvorbis
// reads the headers of every link of a chain it opens and keeps them all, so
// the sound opens its links one at a time. Internal to the platform's sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/vorbis_headers.h"

namespace platform {

// A link's bytes: from its first page to where the next link begins.
struct OggSpan {
    size_t offset = 0;
    size_t bytes = 0;
};

enum class OggScan : uint8_t {
    Found,
    TooManyStreams,  // it begins more than kMaxOggStreams streams
    Damaged,         // past kMaxOggFalsePageBytes (see Ogg_FindLinks)
    Stopped,         // the game is to end (SIGTERM, SIGINT or SIGHUP)
};

// The links of an Ogg image, by its pages (an "OggS" whose header, body and
// checksum make a page), read as libogg reads them from the start: a whole
// page is passed over at once, whatever its body holds, and an "OggS" that
// begins no page is passed over by a byte. A library that seeks lands
// anywhere, also inside a page's body, and reads a link's headers from a
// page that begins a stream: every "OggS" that claims to begin one is looked
// at wherever it stands, and one that is a page inside another's body starts
// a link of its own. A link begins at a page that begins a stream after
// pages that do not, and the first at the image's start. The checksums of
// "OggS" that begin no page may take kMaxOggFalsePageBytes: past that the
// file is damaged, and it never reaches a library.
OggScan Ogg_FindLinks(const std::vector<uint8_t>& image, std::vector<OggSpan>* links);

// What libvorbis holds while it decodes the link (its headers, its codebooks
// as read and as built for decoding, its residues' tables, its floors and its
// windows), read from the link's headers as libvorbisfile finds them in its
// bytes: -1 when they are no Vorbis headers, are damaged, or pass the
// ceilings of Vorbis_SetupHeldBytes. channels and rate are the link's, books
// what its codebooks ask together.
int64_t Vorbis_LinkHeldBytes(const uint8_t* data, size_t bytes, int* channels = nullptr, int* rate = nullptr,
                             VorbisBooks* books = nullptr);

// What opusfile holds of the tags (comment headers) of the image's links, as
// Ogg_FindLinks found them: it reads and keeps those of every link of a
// chain as it opens the file, and a header of empty comments makes it hold
// some ten times its bytes. Each link is read until its tags are.
int64_t Opus_TagsHeldBytes(const std::vector<uint8_t>& image, const std::vector<OggSpan>& links);

}  // namespace platform
