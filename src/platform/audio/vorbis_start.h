// Where a movie's sound starts in its file's time. A Vorbis stream states it
// in its granule positions: the first page that ends audio packets gives the
// sample at which the last of them ends, and the samples those packets decode
// count back to where the first begins. That may lie after the file's time 0
// (the sound starts late: silence before it) or before it (the samples
// before 0 are to be cut off). libvorbisfile reads a late start but not an
// early one, so the stream is handed to it as one that starts at 0, and
// where it starts is kept apart. Internal to the platform's sound.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// The sample of the file's time (at the stream's rate) at which the first
// sample of the stream stands, and the stream's granule positions moved so
// that it stands at 0; 0, and nothing moved, for a stream whose pages say
// nothing of its time. The bytes are the pages of one Vorbis stream.
int64_t Vorbis_MoveStartToZero(std::vector<uint8_t>& oggVorbis);

}  // namespace platform
