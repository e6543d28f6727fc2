// What every reading of a name answers, over a large made set of names in
// every form a game's names are met in, checked against what the readings
// answered before they were made faster: a shortcut that changes one answer
// changes its code page's digest. A change of answers that is meant (a new
// rule of docs/names.md) takes the digests the failure prints.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "platform/files/disk_names.h"
#include "platform/text/code_page_text.h"

namespace {

constexpr GameNameForm kForms[] = {GameNameForm::Utf8,         GameNameForm::CodePage, GameNameForm::Unzipped,
                                   GameNameForm::UnzippedUtf8, GameNameForm::Cp437,    GameNameForm::Cp437Utf8,
                                   GameNameForm::Oem,          GameNameForm::OemCp437};

struct PageWords {
    int codePage;
    std::vector<std::string> words;
};

// Words of games of each code page, with the characters the forms fold or
// split: kana that unzip folds ("人" and "乱"), a "\" as a second byte ("ソ",
// "表"), the byte unzip leaves out ("録"), half-width katakana, and letters
// where the DOS code pages differ from the code page and from CP437.
const std::vector<PageWords>& pageWords() {
    static const std::vector<PageWords> words = {
        {932,
         {"主人公", "ボス", "ゲームオーバー", "セーブデータについて", "ポーション屋", "村人", "旅人", "旅乱", "ソード",
          "表", "記録", "ｱｲｳｴｵ", "ﾜｰﾙﾄﾞ", "歌", "ボ", "ホ\u3099", "㈱"}},
        {936, {"主角", "地图", "存档", "音乐", "勇者"}},
        {949, {"주인공", "지도", "저장", "음악"}},
        {950, {"主角", "地圖", "存檔", "音樂"}},
        {1250, {"Łódź", "Příliš", "žluťoučký", "kůň", "Gdańsk", "Ősz"}},
        {1251, {"Привет", "Игра", "Сохранение", "Карта", "Герой", "Меч", "Щит", "Їжак"}},
        {1252,
         {"Café", "Smørrebrød", "São Paulo", "Fußball", "Þór", "Guðrún", "¡Hola!", "Ærøskøbing", "Crème", "Ñandú",
          "Übung", "Cafe\u0301", "naïve", "¢"}},
        {1253, {"Ήρωας", "Χάρτης", "Μουσική"}},
        {1254, {"Kılıç", "Şehir", "Göğüs"}},
        {1257, {"Žemėlapis", "Ąžuolas", "Rīga"}},
    };
    return words;
}

// The texts a game names files by: each word alone, with a number and an
// extension, joined to another by the ASCII bytes unzip's table also writes
// ("_", "-", "+", "i", "=") and by those it does not.
std::vector<std::string> textsOf(const std::vector<std::string>& words) {
    std::vector<std::string> texts;
    const char* const joins[] = {"", "_", "-", "+", "i", "=", " ", "0", "."};
    for (size_t w = 0; w < words.size(); ++w) {
        texts.push_back(words[w]);
        texts.push_back(words[w] + std::to_string(w * 37) + ".png");
        for (const char* join : joins)
            texts.push_back(words[w] + join + words[(w + 1) % words.size()] + ".ogg");
    }
    return texts;
}

// Names no game made, of bytes any name may hold: every other byte of 80
// to FF, and (so that unzip's table reads them back) only bytes it writes,
// each with some ASCII.
std::vector<std::string> madeUpNames() {
    std::vector<unsigned char> any, written = {0x83};
    for (int b = 0x80; b < 0x100; b += 2)
        any.push_back(static_cast<unsigned char>(b));
    for (int b = 0xA0; b < 0xFF; ++b)
        written.push_back(static_cast<unsigned char>(b));
    for (const char c : std::string("_-+i=.0aZ\\ ")) {
        any.push_back(static_cast<unsigned char>(c));
        written.push_back(static_cast<unsigned char>(c));
    }
    std::vector<std::string> names;
    uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    for (int i = 0; i < 6000; ++i) {
        const std::vector<unsigned char>& bytes = i % 3 == 0 ? any : written;
        std::string name;
        const size_t length = 1 + next() % 12;
        for (size_t k = 0; k < length; ++k)
            name += static_cast<char>(bytes[next() % bytes.size()]);
        names.push_back(name);
    }
    return names;
}

// Every form a name may stand on disk in for a game of the code page.
std::vector<std::string> diskNamesOf(const std::string& text, int codePage) {
    std::vector<std::string> names = {text};
    std::string bytes;
    if (Utf8ToCodePageStrictly(text, codePage, &bytes)) names.push_back(bytes);
    for (const GameNameForm form : kForms) {
        FormedName formed;
        if (FormedNameOf(form, text, codePage, &formed)) names.push_back(formed.bytes);
    }
    for (const int page : OemPagesOf(codePage))
        if (Utf8ToCodePageStrictly(text, page, &bytes)) names.push_back(bytes);
    return names;
}

struct Digest {
    uint64_t value = 1469598103934665603ull;
    void add(std::string_view bytes) {
        for (const char c : bytes)
            value = (value ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        value = (value ^ 0xFF) * 1099511628211ull;
    }
    void add(int64_t number) { add(std::to_string(number)); }
};

// Everything the readings answer of one name on disk, and of a text, in a
// game of the code page.
void addAnswers(Digest* digest, const std::string& diskName, int codePage) {
    digest->add(static_cast<int64_t>(FormShownByName(diskName, codePage)));
    std::string text;
    for (const GameNameForm form : kForms) {
        text.clear();
        const int names = NamesBack(form, diskName, codePage, &text);
        digest->add(names);
        if (names > 0) digest->add(text);
        digest->add(ListedName(diskName, codePage, form));
    }
}

void addTextAnswers(Digest* digest, const std::string& text, int codePage) {
    for (const GameNameForm form : kForms)
        digest->add(NewNameOnDisk(text, codePage, form));
}

TEST(NameAnswers, EveryReadingAnswersAsBefore) {
    // The digests of the answers, by code page, in pageWords' order.
    const uint64_t expected[] = {
        0x790070030b94c0faull, 0x62f68ac9c0085d77ull, 0xd45d193089031d8full, 0x27fa11f00ffbe783ull,
        0x4b3dc9bf84322c3bull, 0xf2e99c6a3492d176ull, 0xad8f6bec13180f87ull, 0x2c46b481875fcc1eull,
        0x225d804afb2d11ecull, 0xd9023eaccb014341ull,
    };
    const std::vector<std::string> madeUp = madeUpNames();
    const auto& pages = pageWords();
    ASSERT_EQ(std::size(expected), pages.size());
    std::string found;
    bool same = true;
    for (size_t p = 0; p < pages.size(); ++p) {
        const int codePage = pages[p].codePage;
        Digest digest;
        size_t looked = 0;
        for (const std::string& text : textsOf(pages[p].words)) {
            addTextAnswers(&digest, text, codePage);
            for (const std::string& diskName : diskNamesOf(text, codePage)) {
                addAnswers(&digest, diskName, codePage);
                ++looked;
            }
        }
        for (const std::string& diskName : madeUp)
            addAnswers(&digest, diskName, codePage);
        EXPECT_GT(looked, 200u) << codePage;
        same = same && digest.value == expected[p];
        found += "0x" + [&] {
            char hex[17];
            snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest.value));
            return std::string(hex);
        }() + "ull, ";
    }
    EXPECT_TRUE(same) << "digests now: " << found;
}

// A thread keeps the readings of so many pieces of names and then lets them
// go: names of more distinct pieces than that (as hostile ones may be) read
// as they read before.
TEST(NameAnswers, ReadingsHoldPastTheKeptPieces) {
    const auto answers = [](const std::string& diskName) {
        std::string answer;
        for (const GameNameForm form : {GameNameForm::Unzipped, GameNameForm::UnzippedUtf8}) {
            std::string text;
            answer += std::to_string(NamesBack(form, diskName, 932, &text)) + text + "|";
        }
        return answer;
    };
    FormedName village, hero;
    ASSERT_TRUE(FormedNameOf(GameNameForm::UnzippedUtf8, "村人", 932, &village));
    ASSERT_TRUE(FormedNameOf(GameNameForm::Unzipped, "主人公", 932, &hero));
    const std::string names[] = {village.bytes + "0.png", hero.bytes + "1.png", village.bytes + "0" + hero.bytes};
    std::vector<std::string> before;
    for (const std::string& name : names)
        before.push_back(answers(name));
    // Pieces of three bytes unzip writes, each new.
    size_t made = 0;
    for (int a = 0xA0; a < 0xFF && made <= kMaxKeptNamePieces; ++a)
        for (int b = 0xA0; b < 0xFF && made <= kMaxKeptNamePieces; ++b)
            for (int c = 0xA0; c < 0xFF && made <= kMaxKeptNamePieces; ++c, ++made)
                answers({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), '.'});
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(answers(names[i]), before[i]) << i;
}

}  // namespace
