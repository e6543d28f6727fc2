// Ceilings on the counts and sizes a game's data, saves and scripts give
// that decide an allocation or a loop. Each lies far above what real games
// use, so only damaged or hostile games meet them; a ceiling reached is
// reported the way its command or reader reports a failure, and play goes on.
#pragma once

#include <cstdint>

// Entries of one database type that a script may grow it to (a database
// write past the end, a CSV read). Authored types hold a few thousand; a
// variable call ID names data numbers up to 9,999.
constexpr int32_t kMaxDatabaseEntries = 100000;

// Bytes of one stored text (string variables, database and self texts).
// Whole text files and Base64 images a game reads stay well below it.
constexpr int64_t kMaxStringBytes = int64_t{32} << 20;

// Bytes of a file a script command reads whole (the string command's text
// and Base64 reads, CSV reads). After a code-page conversion (at most half as
// long again) or Base64 (a third longer) the text still fits a string.
constexpr int64_t kMaxScriptFileBytes = int64_t{16} << 20;

// Targets of one range variable operation: more than any run of variable IDs
// (a spare-variable set holds 100,000), and each target counts as a step of
// the frame's budget.
constexpr int32_t kMaxRangeTargets = 1000000;

// Animation frames of a window-skin cursor; authored cursors have a handful.
constexpr int32_t kMaxCursorFrames = 256;

// Bytes of a sound file, read whole into memory: 25 minutes of CD-quality
// WAV. Music and effects of real games are a few megabytes each.
constexpr int64_t kMaxSoundFileBytes = int64_t{256} << 20;

// Bytes of an effect decoded whole (floats at the device rate): about three
// minutes of stereo sound at 48 kHz. A longer sound is decoded as it plays,
// as music always is, so every sound plays whatever its length.
constexpr int64_t kMaxDecodedSoundBytes = int64_t{64} << 20;

// Bytes of an image or movie file read whole into memory. Real images are a
// few megabytes, real movies a few hundred at most.
constexpr int64_t kMaxImageFileBytes = int64_t{1} << 30;

// Side and pixel count of one image: past any texture the original's drawing
// library made, and far past any screen.
constexpr int32_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{64} << 20;

// Pixels per byte of a compressed image file: what deflate reaches on a
// picture of one colour. A header that claims more is damaged.
constexpr int64_t kMaxImagePixelsPerByte = 8300;

// Bytes of pixels that all images together hold (loaded, made and movie
// images). The original is a 32-bit program: a game's images lived in its
// 2 GiB of address space together with everything else.
constexpr int64_t kMaxHeldImageBytes = int64_t{2} << 30;
