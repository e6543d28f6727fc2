/*
 * Makes reproducible sample data from a std::mt19937 seeded by the caller, so the same size and
 * seed give the same bytes on each run. The four makers differ in how repetitive, and so how
 * compressible, their output is.
 */
#include "support/sample_bytes.h"

#include <random>
#include <string>

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, int alphabet) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(random() % static_cast<uint32_t>(alphabet));
    return out;
}

std::string RandomLetters(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::string out(n, 'a');
    for (char& c : out)
        c = static_cast<char>('a' + random() % 26);
    return out;
}

std::vector<uint8_t> TextLikeBytes(size_t n, uint32_t seed) {
    static const char* const words[] = {"the ", "party ", "walks ", "into ", "a ",   "village ",
                                        "\r\n", "勇者",   "は",     "村",    "へ",   "行く。",
                                        "HP ",  "100",    "/",      "MP ",   "\\V[", "]",
                                        "宿屋", "gold ",  "Save",   "の",    "、",   "Event"};
    std::mt19937 random(seed);
    std::string s;
    s.reserve(n + 16);
    // Whole words are appended until the text reaches n, and then the text is cut to exactly n.
    // That cut may split a multi-byte Japanese character at the end.
    while (s.size() < n)
        s += words[random() % 24];
    s.resize(n);
    return {s.begin(), s.end()};
}

std::vector<uint8_t> ImageLikeBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(n);
    const size_t width = 256;
    size_t i = 0;
    for (size_t y = 0; i < n; ++y) {
        // Every few rows repeat the row above, as flat areas of a picture do.
        const bool repeat = y > 0 && random() % 4 == 0;
        for (size_t x = 0; x < width && i < n; ++x) {
            for (int c = 0; c < 4 && i < n; ++c, ++i) {
                // A repeated row copies the byte one row back, which is width × 4 = 1024 bytes.
                // Row 0 never repeats.
                if (repeat && i >= width * 4) {
                    out[i] = out[i - width * 4];
                } else if (c == 3) {
                    out[i] = 255;
                } else {
                    // Channel c weights x by c + 1 and y by 3 - c, masks the sum to 0..255 and
                    // adds noise from -2 to 2, and the byte cast wraps that noise at the ends.
                    // Example: x 10, y 2, c 0 gives 10 + 6 = 16, so 14 to 18.
                    int v = static_cast<int>((x * (c + 1) + y * (3 - c)) & 0xFF) +
                            static_cast<int>(random() % 5) - 2;
                    out[i] = static_cast<uint8_t>(v);
                }
            }
        }
    }
    return out;
}
