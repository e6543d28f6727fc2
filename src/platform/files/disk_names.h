// How the names on disk read as the names a game gives. A game names its
// files in UTF-8 text, and on disk a name stands in UTF-8, or in the game's
// code page (CP932 for a Japanese game) where a game made on a system that
// stores names in the code page was unpacked by a tool that kept the
// archive's bytes. A lookup takes a name as it stands first and its reading
// in the code page after; bytes that are text in neither match no name.
// Names the engine makes are UTF-8.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// A name on disk read in the code page, as UTF-8; an ASCII name reads as it
// stands. False when a byte of it belongs to no character of the code page.
bool ReadDiskName(std::string_view name, int codePage, std::string* reading);

// The name as text: as it stands when that is UTF-8, else its reading in the
// code page; false when it is text in neither.
bool DiskNameAsText(std::string_view name, int codePage, std::string* text);

// Turns the "\" that separate the names of a path into "/". A name on disk
// in the code page may hold the byte of "\" as the second byte of a
// character ("ソ" in CP932): in a name that is not UTF-8 such a byte belongs
// to its character. A path the game gives is UTF-8, where every "\" is one.
// Some names read both ways ("ﾝ表", 0xDD 0x95 0x5C in CP932, is "ݕ\" in
// UTF-8): standsOnDisk, given the path up to such a name, tells whether the
// disk holds it whole; without it, or when it does not, it is read as UTF-8.
void UseSlashSeparators(std::string& path, int codePage,
                        const std::function<bool(std::string_view)>& standsOnDisk = nullptr);
