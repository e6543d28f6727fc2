#include "texts/localized_text.h"

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text/txt.h"
#include "texts/message_rows.h"

namespace {

constexpr char kMissingText[] = "<ERROR STRING>";
constexpr char16_t kMissingTextW[] = u"<ERROR STRING>";
constexpr int32_t kRingSize = 30;

struct MessageText {
    std::string_view Narrow;  // points into the fixed rows
    std::u16string Wide;
};

// Keys point into the fixed rows, so they live as long as the program.
using MessageTexts = std::unordered_map<std::string_view, MessageText>;

const MessageTexts* buildTexts(bool english) {
    auto* texts = new MessageTexts;
    texts->reserve(MessageRows().size());
    for (const MessageRow& row : MessageRows()) {
        std::string_view text = english && row.English ? row.English : row.Key;
        texts->try_emplace(row.Key, MessageText{text, Utf8ToUtf16(text)});
    }
    return texts;
}

// Each language's table is built once, on first use, and never changed after:
// the download worker can read it while the main thread does, and a wide
// result stays valid for the whole run. The tables are never freed, so
// lookups made while static objects are torn down at exit still work.
const MessageTexts& englishTexts() {
    static const MessageTexts* const english = buildTexts(true);
    return *english;
}

const MessageTexts& currentTexts() {
    // A language other than Japanese reads as English rather than leaving
    // every message unreadable.
    if (LanguageIndex.load(std::memory_order_relaxed) == 0) {
        static const MessageTexts* const japanese = buildTexts(false);
        return *japanese;
    }
    return englishTexts();
}

const MessageText* findText(std::string_view key, const MessageTexts& texts = currentTexts()) {
    auto found = texts.find(key);
    return found == texts.end() ? nullptr : &found->second;
}

// One ring per thread: the download worker's lookups never overwrite a result
// the main thread still holds.
struct ResultRing {
    std::array<std::string, kRingSize> Slots;
    int32_t Position = 0;
};

const char* storeInRing(std::string_view text) {
    thread_local ResultRing ring;
    ring.Position = (ring.Position + 1) % kRingSize;
    std::string& slot = ring.Slots[ring.Position];
    slot.assign(text);
    return slot.c_str();
}

// A text of printf's conversions: the plain text between them, and each
// conversion as a piece of its own ("%%" is plain text).
struct FormatPiece {
    std::string_view text;
    bool conversion = false;
};

std::vector<FormatPiece> piecesOf(std::string_view format) {
    std::vector<FormatPiece> pieces;
    size_t plain = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        size_t end = i + 1;
        while (end < format.size() && std::strchr("-+ #0123456789.hlzjt", format[end]))
            ++end;
        if (end == format.size()) break;
        if (format[end] == '%' && end == i + 1) {
            pieces.push_back({format.substr(plain, end - plain)});
            plain = i = end;
            ++plain;
            continue;
        }
        if (i > plain) pieces.push_back({format.substr(plain, i - plain)});
        pieces.push_back({format.substr(i, end + 1 - i), true});
        plain = end + 1;
        i = end;
    }
    if (plain < format.size()) pieces.push_back({format.substr(plain)});
    return pieces;
}

// Whether the pieces from `at` on give the text from `from` on, each
// conversion standing for some text, and what the conversions stand for.
// A conversion before plain text tries each place where that text follows.
bool fills(const std::vector<FormatPiece>& pieces, size_t at, std::string_view text, size_t from,
           std::vector<std::string_view>* filled) {
    if (at == pieces.size()) return from == text.size();
    const FormatPiece& piece = pieces[at];
    if (!piece.conversion) {
        if (text.substr(from, piece.text.size()) != piece.text) return false;
        return fills(pieces, at + 1, text, from + piece.text.size(), filled);
    }
    if (at + 1 == pieces.size()) {
        filled->push_back(text.substr(from));
        return true;
    }
    const std::string_view next = pieces[at + 1].conversion ? std::string_view() : pieces[at + 1].text;
    for (size_t end = text.find(next, from); end != std::string_view::npos; end = text.find(next, end + 1)) {
        filled->push_back(text.substr(from, end - from));
        if (fills(pieces, at + 1, text, end, filled)) return true;
        filled->pop_back();
        if (next.empty() && end == text.size()) break;
    }
    return false;
}

}  // namespace

std::string EnglishTextOf(std::string_view text) {
    // Of several rows that give the text, the one with the most words of its own.
    const MessageRow* best = nullptr;
    size_t bestPlain = 0;
    std::vector<std::string_view> filled, bestFilled;
    for (const MessageRow& row : MessageRows()) {
        const std::vector<FormatPiece> pieces = piecesOf(row.Key);
        size_t plain = 0;
        for (const FormatPiece& piece : pieces)
            if (!piece.conversion) plain += piece.text.size();
        if (best && plain <= bestPlain) continue;
        filled.clear();
        if (!fills(pieces, 0, text, 0, &filled)) continue;
        best = &row;
        bestPlain = plain;
        bestFilled = filled;
    }
    if (!best || !best->English) return "";
    // The English takes the values of the Japanese, or the first of them.
    std::string english;
    size_t next = 0;
    for (const FormatPiece& piece : piecesOf(best->English)) {
        if (!piece.conversion)
            english += piece.text;
        else if (next < bestFilled.size())
            english += bestFilled[next++];
    }
    return english != text ? english : "";
}

const char* LocalizedText(std::string_view key) {
    const MessageText* text = findText(key);
    return text ? storeInRing(text->Narrow) : kMissingText;
}

const char* EnglishText(std::string_view key) {
    const MessageText* text = findText(key, englishTexts());
    return text ? storeInRing(text->Narrow) : kMissingText;
}

const char* LocalizedText(const char* key) {
    return key ? LocalizedText(std::string_view(key)) : kMissingText;
}

const char* LocalizedText(std::u16string_view key) {
    return LocalizedText(std::string_view(Utf16ToUtf8(key)));
}

const char16_t* LocalizedTextW(std::string_view key) {
    const MessageText* text = findText(key);
    return text ? text->Wide.c_str() : kMissingTextW;
}

const char16_t* LocalizedTextW(const char* key) {
    return key ? LocalizedTextW(std::string_view(key)) : kMissingTextW;
}

const char16_t* LocalizedTextW(std::u16string_view key) {
    return LocalizedTextW(std::string_view(Utf16ToUtf8(key)));
}
