/*
 * Turns a path into the names an unzipper leaves on disk. Each name is first made into the bytes
 * the zip stores: its UTF-8 as given, or its code page bytes. Those bytes are then rewritten the
 * way the chosen tool writes them. Utf8 and CodePage return the stored bytes unchanged. For the
 * other kinds, bytes below 80 pass through, and higher bytes go through either the CP437 reading
 * or the unzip table.
 */
#include "support/unpacked_names.h"

#include <stdexcept>

#include "platform/text/code_page_text.h"
#include "platform/text/unicode.h"

namespace {

// What unzip writes for each byte 80 to FF of a FAT entry's name, in the code
// page or in UTF-8 alike, read off the tool; 00 where it leaves the byte out.
constexpr unsigned char kUnzipWrites[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,  // 80
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0x00, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,  // 90
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,  // A0
    0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xC1, 0xC2, 0xC0, 0xA9, 0xA6, 0xA6, 0x2B, 0x2B, 0xA2, 0xA5, 0x2B,  // B0
    0x2B, 0x2D, 0x2D, 0x2B, 0x2D, 0x2B, 0xE3, 0xC3, 0x2B, 0x2B, 0x2D, 0x2D, 0xA6, 0x2D, 0x2B, 0xA4,  // C0
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x69, 0xCD, 0xCE, 0xCF, 0x2B, 0x2B, 0xA6, 0x5F, 0xA6, 0xCC, 0xAF,  // D0
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,  // E0
    0xAD, 0xB1, 0x3D, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0xA6, 0xA0,  // F0
};

// The characters Python's CP437 codec reads the bytes 80 to FF as.
const char* const kCp437Reads =
    "ÇüéâäàåçêëèïîìÄÅ"        // 80
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"        // 90
    "áíóúñÑªº¿⌐¬½¼¡«»"        // A0
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"        // B0
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"        // C0
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"        // D0
    "αßΓπΣσµτΦΘΩδ∞φε∩"        // E0
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";  // F0

// The three UTF-8 kinds keep the name's own bytes. The rest need every character to exist in the
// code page, and a name outside it throws rather than producing a lossy name.
std::string stored(const std::string& name, Unpacked unpacker, int codePage) {
    if (unpacker == Unpacked::Utf8 || unpacker == Unpacked::UnzipOfUtf8 || unpacker == Unpacked::Cp437OfUtf8)
        return name;
    std::string bytes;
    if (!Utf8ToCodePageStrictly(name, codePage, &bytes))
        throw std::runtime_error("no name of the code page: " + name);
    return bytes;
}

std::string unpacked(const std::string& name, Unpacked unpacker, int codePage) {
    const std::string bytes = stored(name, unpacker, codePage);
    if (unpacker == Unpacked::Utf8 || unpacker == Unpacked::CodePage) return bytes;
    // Decoded once into code points, so cp437[b - 0x80] picks one character per byte across 128
    // entries; indexing the UTF-8 string by bytes would not line up.
    static const std::u32string cp437 = Utf8ToCodePoints(kCp437Reads);
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (unpacker == Unpacked::Cp437OfCodePage || unpacker == Unpacked::Cp437OfUtf8)
            AppendUtf8(out, cp437[b - 0x80]);
        else if (kUnzipWrites[b - 0x80] != 0)
            out += static_cast<char>(kUnzipWrites[b - 0x80]);
    }
    return out;
}

}  // namespace

std::string UnpackedPath(const std::string& path, Unpacked unpacker, int codePage) {
    std::string out;
    // Looping while start <= size gives a trailing slash a final empty name: "a/" yields
    // unpacked("a") + "/" + unpacked(""), and an empty path yields one empty piece.
    for (size_t start = 0; start <= path.size();) {
        const size_t slash = std::min(path.find('/', start), path.size());
        out += unpacked(path.substr(start, slash - start), unpacker, codePage);
        if (slash < path.size()) out += '/';
        start = slash + 1;
    }
    return out;
}
