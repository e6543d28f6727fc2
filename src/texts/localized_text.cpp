#include "texts/localized_text.h"

#include <array>
#include <string>
#include <unordered_map>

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

const MessageTexts* BuildTexts(bool english) {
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
const MessageTexts& CurrentTexts() {
    // A language other than Japanese reads as English rather than leaving
    // every message unreadable.
    if (LanguageIndex.load(std::memory_order_relaxed) == 0) {
        static const MessageTexts* const japanese = BuildTexts(false);
        return *japanese;
    }
    static const MessageTexts* const english = BuildTexts(true);
    return *english;
}

const MessageText* Find(std::string_view key) {
    const MessageTexts& texts = CurrentTexts();
    auto found = texts.find(key);
    return found == texts.end() ? nullptr : &found->second;
}

// One ring per thread: the download worker's lookups never overwrite a result
// the main thread still holds.
struct ResultRing {
    std::array<std::string, kRingSize> Slots;
    int32_t Position = 0;
};

const char* StoreInRing(std::string_view text) {
    thread_local ResultRing ring;
    ring.Position = (ring.Position + 1) % kRingSize;
    std::string& slot = ring.Slots[ring.Position];
    slot.assign(text);
    return slot.c_str();
}

}  // namespace

const char* LocalizedText(std::string_view key) {
    const MessageText* text = Find(key);
    return text ? StoreInRing(text->Narrow) : kMissingText;
}

const char* LocalizedText(const char* key) {
    return key ? LocalizedText(std::string_view(key)) : kMissingText;
}

const char* LocalizedText(std::u16string_view key) {
    return LocalizedText(std::string_view(Utf16ToUtf8(key)));
}

const char16_t* LocalizedTextW(std::string_view key) {
    const MessageText* text = Find(key);
    return text ? text->Wide.c_str() : kMissingTextW;
}

const char16_t* LocalizedTextW(const char* key) {
    return key ? LocalizedTextW(std::string_view(key)) : kMissingTextW;
}

const char16_t* LocalizedTextW(std::u16string_view key) {
    return LocalizedTextW(std::string_view(Utf16ToUtf8(key)));
}
