// Names as the unpackers players use leave a zip's names on disk, made from
// the tables read off each tool (Debian 12's unzip 6.0 and Python 3.11's
// zipfile), not from the engine's own: a game a test writes so holds what a
// player's unpacker would have left.
#pragma once

#include <string>

enum class Unpacked {
    Utf8,             // as stored in UTF-8: 7-Zip, bsdtar and unar, unzip on Info-ZIP's zips from Linux
    CodePage,         // the code page's bytes kept: 7-Zip and bsdtar on a Windows zip
    UnzipOfCodePage,  // unzip on a Windows zip (the code page's bytes, no UTF-8 flag, made on FAT)
    UnzipOfUtf8,      // unzip on a zip of UTF-8 names with the UTF-8 flag, made on FAT (.NET's writer)
    Cp437OfCodePage,  // Python's zipfile on a Windows zip: the bytes read as CP437, written in UTF-8
    Cp437OfUtf8,      // Python's zipfile on Info-ZIP's zip from Linux (UTF-8 bytes without the flag)
};

// A path ("/" between names) as the unpacker leaves it.
std::string UnpackedPath(const std::string& path, Unpacked unpacker, int codePage = 932);
