#include "platform/text/unicode.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/text/composition_pairs.h"

void AppendUtf8(std::string& out, char32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        AppendUtf8(out, 0xFFFD);
    }
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c;
        size_t len;
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            c = b & 0x07;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Take the longest well-formed prefix; a broken sequence yields one U+FFFD.
        size_t k = 1;
        bool ok = true;
        for (; k < len; ++k) {
            if (!cont(i + k)) {
                ok = false;
                break;
            }
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if (k == 1) {
                if ((b == 0xE0 && t < 0xA0) || (b == 0xED && t > 0x9F) || (b == 0xF0 && t < 0x90) ||
                    (b == 0xF4 && t > 0x8F)) {
                    ok = false;
                    break;
                }
            }
            c = (c << 6) | (t & 0x3F);
        }
        if (!ok) {
            out += u'\uFFFD';
            i += k;
            continue;
        }
        i += len;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::u32string Utf8ToCodePoints(std::string_view utf8) {
    const std::u16string wide = Utf8ToUtf16(utf8);
    std::u32string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size() * 3);
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

bool NextUtf8Character(std::string_view s, size_t* at, char32_t* c) {
    const size_t i = *at;
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        *c = b;
        ++*at;
        return true;
    }
    // The sequence's length, and the range of its second byte.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        *c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        *c = b & 0x0F;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        *c = b & 0x07;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return false;
    }
    if (s.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        if (k == 1 ? (t < low || t > high) : (t & 0xC0) != 0x80) return false;
        *c = *c << 6 | (t & 0x3F);
    }
    *at = i + length;
    return true;
}

bool IsWellFormedUtf8(std::string_view s) {
    size_t i = 0;
    char32_t c = 0;
    while (i < s.size()) {
        // Runs of ASCII, the most of most names, a byte at a time.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        if (!NextUtf8Character(s, &i, &c)) return false;
    }
    return true;
}

namespace {

// The combining class of a mark that composes; 0 (a starter, which blocks
// what follows) for every other character, so that a mark the table lacks
// keeps the marks after it as they are.
int combiningClassOf(char32_t c) {
    const auto at = std::lower_bound(std::begin(kCombiningClasses), std::end(kCombiningClasses), c,
                                     [](const CombiningClass& entry, char32_t mark) { return entry.mark < mark; });
    return at != std::end(kCombiningClasses) && at->mark == c ? at->combiningClass : 0;
}

constexpr char32_t kHangulFirst = 0xAC00, kLeadFirst = 0x1100, kVowelFirst = 0x1161, kTrailFirst = 0x11A7;
constexpr char32_t kLeads = 19, kVowels = 21, kTrails = 28;

// The character a pair composes to; 0 where none.
char32_t composedPair(char32_t first, char32_t second) {
    if (first >= kLeadFirst && first < kLeadFirst + kLeads && second >= kVowelFirst &&
        second < kVowelFirst + kVowels)
        return kHangulFirst + ((first - kLeadFirst) * kVowels + (second - kVowelFirst)) * kTrails;
    if (first >= kHangulFirst && first < kHangulFirst + kLeads * kVowels * kTrails &&
        (first - kHangulFirst) % kTrails == 0 && second > kTrailFirst && second < kTrailFirst + kTrails)
        return first + (second - kTrailFirst);
    if (first > 0xFFFF || second > 0xFFFF) return 0;
    const auto at = std::lower_bound(
        std::begin(kCompositionPairs), std::end(kCompositionPairs), std::pair(first, second),
        [](const CompositionPair& entry, const std::pair<char32_t, char32_t>& pair) {
            return std::pair<char32_t, char32_t>(entry.first, entry.second) < pair;
        });
    return at != std::end(kCompositionPairs) && at->first == first && at->second == second ? at->composed : 0;
}

// The pair a character of the table composes from; false where it is none.
bool decomposedPair(char32_t composed, char32_t* first, char32_t* second) {
    // The table turned round, sorted by the composed character, once.
    static const std::vector<CompositionPair> kByComposed = [] {
        std::vector<CompositionPair> pairs(std::begin(kCompositionPairs), std::end(kCompositionPairs));
        std::sort(pairs.begin(), pairs.end(),
                  [](const CompositionPair& a, const CompositionPair& b) { return a.composed < b.composed; });
        return pairs;
    }();
    if (composed > 0xFFFF) return false;
    const auto at =
        std::lower_bound(kByComposed.begin(), kByComposed.end(), composed,
                         [](const CompositionPair& entry, char32_t c) { return entry.composed < c; });
    if (at == kByComposed.end() || at->composed != composed) return false;
    *first = at->first;
    *second = at->second;
    return true;
}

// Whether a character may compose with the one before it: a mark of the
// table or a Hangul vowel or trailing consonant.
bool composesWithPrevious(char32_t c) {
    return combiningClassOf(c) != 0 || (c >= kVowelFirst && c < kVowelFirst + kVowels) ||
           (c > kTrailFirst && c < kTrailFirst + kTrails);
}

}  // namespace

bool ComposesOtherwise(std::string_view utf8) {
    // Every mark of the table is U+0300 to U+036F (CC 80 to CD AF) or U+3099,
    // U+309A (E3 82 99, 9A); a Hangul vowel or trailing consonant starts E1 85
    // to E1 87.
    const auto at = [&](size_t i) { return i < utf8.size() ? static_cast<unsigned char>(utf8[i]) : 0; };
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char b = at(i);
        if (b == 0xCC || b == 0xCD || (b == 0xE3 && at(i + 1) == 0x82 && (at(i + 2) == 0x99 || at(i + 2) == 0x9A)) ||
            (b == 0xE1 && at(i + 1) >= 0x85 && at(i + 1) <= 0x87))
            return ComposedText(utf8) != utf8;
    }
    return false;
}

std::string ComposedText(std::string_view utf8) {
    if (!IsWellFormedUtf8(utf8)) return std::string(utf8);
    std::u32string points = Utf8ToCodePoints(utf8);
    // A composed character with marks after it is taken apart first, as
    // Unicode decomposes before it orders the marks ("é" and a dot below
    // compose as "e", a dot below and an acute do). One without composes back
    // to itself, and is left.
    std::u32string apart;
    apart.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        char32_t first = points[i], second = 0;
        if (i + 1 == points.size() || combiningClassOf(points[i + 1]) == 0 ||
            !decomposedPair(first, &first, &second)) {
            apart.push_back(points[i]);
            continue;
        }
        // The first part may itself be composed ("ệ": "ẹ", then a circumflex).
        std::u32string marks(1, second);
        while (decomposedPair(first, &first, &second))
            marks.push_back(second);
        apart.push_back(first);
        apart.append(marks.rbegin(), marks.rend());
    }
    points = std::move(apart);
    // The marks after a character in the order of their classes, as Unicode
    // orders them before it composes.
    for (size_t i = 0; i < points.size();) {
        size_t end = i;
        while (end < points.size() && combiningClassOf(points[end]) != 0)
            ++end;
        std::stable_sort(points.begin() + static_cast<std::ptrdiff_t>(i),
                         points.begin() + static_cast<std::ptrdiff_t>(end),
                         [](char32_t a, char32_t b) { return combiningClassOf(a) < combiningClassOf(b); });
        i = end + 1;
    }
    // Unicode's composition: each mark joins the last starter where no
    // character between holds a class as high as its own.
    size_t starter = std::u32string::npos, kept = 0;
    int lastClass = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        const int ownClass = combiningClassOf(c);
        if (starter != std::u32string::npos && composesWithPrevious(c) &&
            (lastClass < ownClass || (lastClass == 0 && kept == starter + 1))) {
            if (const char32_t composed = composedPair(points[starter], c)) {
                points[starter] = composed;
                continue;
            }
        }
        if (ownClass == 0) {
            starter = kept;
            lastClass = 0;
        } else {
            lastClass = ownClass;
        }
        points[kept++] = c;
    }
    points.resize(kept);
    std::string out;
    for (const char32_t c : points)
        AppendUtf8(out, c);
    return out;
}
