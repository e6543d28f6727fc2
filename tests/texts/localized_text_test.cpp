/*
 * Tests the lookup of message texts keyed by their Japanese: LocalizedText gives narrow results
 * and LocalizedTextW wide ones, and the global LanguageIndex picks Japanese (0) or English (any
 * other value), read at each call. A miss or a null key gives "<ERROR STRING>". Narrow results
 * that were found live in a ring that the tests show holding 29 earlier results. Wide results stay
 * valid across language changes. EnglishTextOf is tested separately: it maps a filled-in Japanese
 * text back to its English. Each test sets LanguageIndex itself, because the tests share that
 * global.
 */
#include "texts/localized_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/unicode.h"
#include "texts/message_rows.h"

namespace {

// Both helpers copy the result at once, so a comparison never depends on a ring slot being reused
// later.
std::string Narrow(const char* key) {
    return LocalizedText(key);
}
std::u16string Wide(const char* key) {
    return LocalizedTextW(key);
}

TEST(LocalizedText, LooksUpBothLanguages) {
    struct Case {
        const char* key;
        const char* english;
    };
    // The cases include keys whose English equals the key ("New", "←"), keys that differ only by a
    // trailing blank ("■" and "■ "), and a key whose English is still Japanese.
    const Case cases[] = {
        {"エラー", "Error"},
        {"←", "←"},
        {"%d行]", "%dline]"},
        {"ｺﾓﾝ%d/", "Common%d/"},
        {"■", "@"},
        {"★", "*"},
        {"□ ", "|"},
        {"■ ", "/"},
        {"Meiryo", "MS Gothic"},
        {"New", "New"},
        {"# PictureWatch=> %d <%s>", "# PictureWatch=> %d <%s>"},
        {"公式サイトのURLには接続できません", "公式サイトのURLには接続できません"},
        {"コモンイベントファイル \"%s\"が破損しています。", "Exception : \"%s\" is broken."},
        {"エラー：\\v[の「]」が見つかりません", "ERROR: Cannot find \\v[ of ]"},
        {"データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%"
         "s\r\nのファイルがあるか確認してください",
         "Failed to read database file. Shutting down.Check for file \n\r\n\r%s\r\n"},
        {"[ピクチャ表示] <TRI-?\?\?>で入力可能な?\?\?は DOWN,LEFT,RIGHT,UP のみです",
         "[Picture Display] <TRI-?\?\?> Possible input ?\?\?\? Is DOWN, LEFT, RIGHT, UP only"},
        {"　不透明度:%d / 角度:%d / 拡大率 横%d％ 縦%d％ /動作フレーム:残%d(ディレイ:%d)",
         "  Opacity:%d / Angle:%d / Zoom X%d％ Y%d％ /Frame:rest %d (Delay:%d)"},
        {"【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。",
         "[ERROR] The file [ %s ] could not be read correctly."},
    };
    for (const Case& c : cases) {
        LanguageIndex = 0;
        EXPECT_EQ(Narrow(c.key), c.key);
        EXPECT_EQ(Wide(c.key), Utf8ToUtf16(c.key)) << c.key;
        LanguageIndex = 1;
        EXPECT_EQ(Narrow(c.key), c.english);
        EXPECT_EQ(Wide(c.key), Utf8ToUtf16(c.english)) << c.key;
    }
}

// A row with no English reads as its key in both languages.
TEST(LocalizedText, EveryRowIsFoundInBothLanguages) {
    for (const MessageRow& row : MessageRows()) {
        const char* english = row.English ? row.English : row.Key;
        LanguageIndex = 0;
        EXPECT_EQ(Narrow(row.Key), row.Key);
        EXPECT_EQ(Wide(row.Key), Utf8ToUtf16(row.Key)) << row.Key;
        LanguageIndex = 1;
        EXPECT_EQ(Narrow(row.Key), english);
        EXPECT_EQ(Wide(row.Key), Utf8ToUtf16(english)) << row.Key;
    }
}

// A row's text with each conversion filled in by the fills in turn.
std::string filledIn(const char* format, const std::vector<std::string>& fills) {
    std::string out;
    size_t next = 0;
    // Example: "V%d-%s" with the fills gives "VData/BasicData/Game.dat-42". Every conversion takes
    // the next fill whatever its type, and after four conversions the fills start over.
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // The scan skips flags, width, precision and the length letters, stopping on the
        // conversion letter; the outer loop's ++p then steps past that letter.
        const char* end = p + 1;
        while (*end && std::strchr("-+ #0123456789.hlzjt", *end))
            ++end;
        // Only a "%" directly after the "%" is a literal percent sign.
        if (*end == '%' && end == p + 1) {
            out += '%';
        } else {
            out += fills[next++ % fills.size()];
        }
        p = end;
    }
    return out;
}

// A box whose Japanese no face can draw shows its English: the text that any
// row's Japanese gives with its conversions filled in (names and numbers,
// Japanese names too) turns into that row's English filled in alike; a text
// no row gives, or whose English is the same, has none.
TEST(LocalizedText, EnglishOfTextsThatRowsGive) {
    // The fills mix a path, a positive and a negative number and a Japanese name, so EnglishTextOf
    // must match filled text of any kind, not digits alone.
    const std::vector<std::string> fills = {"Data/BasicData/Game.dat", "42", "村の地図.mps", "-7"};
    for (const MessageRow& row : MessageRows()) {
        const std::string japanese = filledIn(row.Key, fills);
        const std::string english = row.English ? filledIn(row.English, fills) : japanese;
        // A row with no English, or whose English equals its Japanese, must give "" rather than
        // the same text back.
        EXPECT_EQ(EnglishTextOf(japanese), english == japanese ? "" : english) << row.Key;
    }
    // A name that holds the words after it, and one that holds the words of another row.
    EXPECT_EQ(
        EnglishTextOf(
            "ゲームが見つかりませんでした。起動を中止します。\r\n\r\n以下のフォルダには、どれもゲームの基"
            "本データ（A）がありません（B、またはそれを収めた暗号化データ）がありません。\r\n\r\n"
            " /home/エラー\r\n\r\nゲームは、ゲームのフォルダ（Data フォルダのあるフォルダ）に置"
            "いた Game か、その Game へのリンクから起動します。"),
        "No game was found, abort startup.\r\n\r\nNone of these folders holds a game's basic data "
        "(A）がありません（B, or an encrypted archive that holds it):\r\n\r\n /home/エラー\r\n\r\nA "
        "game is started by the Game placed in the game's folder (the folder that holds its Data "
        "folder), or by a link to that Game.");
    // No row gives any of these: empty text, Japanese that is no key, a key with a trailing blank,
    // an English result used as input, and an English-looking sentence.
    for (const char* none : {"", "ゲームの箱", "エラー ", "Error", "Map file name x.mps not present"})
        EXPECT_EQ(EnglishTextOf(none), "") << none;
}

// The std::string and char16_t key forms must reach the same row for both the narrow and the wide
// result.
TEST(LocalizedText, KeyFormsAgree) {
    LanguageIndex = 1;
    const std::string key = "読み込みエラー";
    EXPECT_STREQ(LocalizedText(key), "Read Error");
    EXPECT_STREQ(LocalizedText(u"読み込みエラー"), "Read Error");
    EXPECT_EQ(std::u16string(LocalizedTextW(key)), u"Read Error");
    EXPECT_EQ(std::u16string(LocalizedTextW(u"読み込みエラー")), u"Read Error");
}

// Lookup is an exact match on the key's bytes: no trimming, no width or case folding, and no
// treating "\n" as "\r\n".
TEST(LocalizedText, NearMissesAreMissingKeys) {
    const char* missing[] = {
        "エラー ",                                                             // trailing blank
        "ｴﾗｰ",                                                                 // half-width form
        "ボタン１",                                                            // full-width digit
        "Game.iniに書き込めませんでした。\nアクセス権限などをご確認下さい。",  // \n for \r\n
        "new",                                                                 // case
        "",
        "%I64d",
    };
    for (int32_t language : {0, 1}) {
        LanguageIndex = language;
        for (const char* key : missing) {
            EXPECT_STREQ(LocalizedText(key), "<ERROR STRING>") << key;
            EXPECT_EQ(std::u16string(LocalizedTextW(key)), u"<ERROR STRING>") << key;
        }
        // The cast selects the narrow-key overload; a bare nullptr would match both the char and
        // the char16_t pointer overloads.
        EXPECT_STREQ(LocalizedText(static_cast<const char*>(nullptr)), "<ERROR STRING>");
        EXPECT_EQ(std::u16string(LocalizedTextW(static_cast<const char*>(nullptr))), u"<ERROR STRING>");
    }
}

// 29 rows other than "エラー" are collected, so the first result is not looked up a second time and
// does not refresh its own slot.
TEST(LocalizedText, FoundResultOutlivesTheNext29FoundLookups) {
    LanguageIndex = 1;
    std::vector<const MessageRow*> rows;
    for (const MessageRow& row : MessageRows())
        if (rows.size() < 29 && std::string(row.Key) != "エラー") rows.push_back(&row);

    const char* first = LocalizedText("エラー");
    std::vector<const char*> results;
    for (const MessageRow* row : rows) {
        results.push_back(LocalizedText(row->Key));
        EXPECT_STREQ(LocalizedText("no such key"), "<ERROR STRING>");  // misses use no slot
    }
    EXPECT_STREQ(first, "Error");
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_STREQ(results[i], rows[i]->English ? rows[i]->English : rows[i]->Key);

    // The 30th found lookup takes the first result's slot. Both texts are
    // short enough to live inside the slot itself, so the storage is shared.
    const char* thirtieth = LocalizedText("ボタン1");
    EXPECT_EQ(static_cast<const void*>(thirtieth), static_cast<const void*>(first));
    EXPECT_STREQ(first, "Button 1");
}

// Switching LanguageIndex with no other call in between must change the very next result, in both
// widths.
TEST(LocalizedText, EachLookupFollowsALanguageChangeAtItsNextCall) {
    LanguageIndex = 0;
    const char* japanese = LocalizedText("エラー");
    const char16_t* japaneseWide = LocalizedTextW("エラー");

    LanguageIndex = 1;
    EXPECT_STREQ(LocalizedText("エラー"), "Error");
    // Earlier results keep their text: the narrow one is a copy in the ring,
    // and the wide one belongs to a table that is never changed.
    EXPECT_STREQ(japanese, "エラー");
    EXPECT_EQ(std::u16string(japaneseWide), u"エラー");
    EXPECT_EQ(std::u16string(LocalizedTextW("エラー")), u"Error");

    LanguageIndex = 0;
    EXPECT_STREQ(LocalizedText("ボタン3"), "ボタン3");
    EXPECT_EQ(std::u16string(LocalizedTextW("ボタン3")), u"ボタン3");
}

// Every index other than 0 gives English, negative values included, and misses stay misses.
TEST(LocalizedText, UnknownLanguageReadsAsEnglish) {
    for (int32_t language : {7, 2, -1}) {
        LanguageIndex = language;
        EXPECT_STREQ(LocalizedText("エラー"), "Error") << language;
        EXPECT_EQ(std::u16string(LocalizedTextW("エラー")), u"Error") << language;
        EXPECT_STREQ(LocalizedText("no such key"), "<ERROR STRING>");
    }
}

TEST(LocalizedText, FormatsFillInBothLanguages) {
    const char* fps = "FPS[描画%d=%lld.%lldms<%s>/内部%d]ﾏｳｽX%d Y%d/ｽﾌﾟﾗｲﾄ%d枚 [(%d.%dk)Ev処理]=%s";
    char out[256];
    LanguageIndex = 0;
    // In the key's format, %lld.%lld turns 16 and 6 into "16.6"; the English format must take the
    // same arguments in the same order.
    std::snprintf(out, sizeof out, LocalizedText(fps), 60, 16LL, 6LL, "a", 60, 1, 2, 3, 4, 5, "b");
    EXPECT_STREQ(out, "FPS[描画60=16.6ms<a>/内部60]ﾏｳｽX1 Y2/ｽﾌﾟﾗｲﾄ3枚 [(4.5k)Ev処理]=b");
    LanguageIndex = 1;
    // 9000000000 does not fit in 32 bits, so it shows whether the English format passes the long
    // long through whole.
    std::snprintf(out, sizeof out, LocalizedText(fps), 60, 9000000000LL, 6LL, "a", 60, 1, 2, 3, 4, 5, "b");
    EXPECT_STREQ(out, "FPS[Screen60=9000000000.6ms<a>/Inner60]MouseX1 Y2/Sprite3 [(4.5k)Ev time]=b");
}

TEST(LocalizedText, GameIniFormatDiffersOnlyInTheSoundComment) {
    const char* key =
        "[DEFAULT]\r\nStart=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # 0:SE･BGMなし 1:SEのみ "
        "2:BGMのみ 3:SE+BGMあり\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\nF12_Reset=%d\n"
        "Display_Number=%d\nOld_DirectX_Use=%d\nClipBoard_Use=%d\nMainText_to_ClipBoard=%d\n"
        "SelectedText_to_ClipBoard_F2=%d\n";
    LanguageIndex = 0;
    std::string japanese = LocalizedText(key);
    LanguageIndex = 1;
    std::string english = LocalizedText(key);
    ASSERT_EQ(japanese, key);
    for (const std::string& text : {japanese, english}) {
        // The only "\r\n" comes right after "[DEFAULT]", at index 9. Every later line ends in "\n"
        // alone, so one '\r' in all, as the next check asserts.
        EXPECT_EQ(text.find("\r\n"), std::string("[DEFAULT]").size());
        EXPECT_EQ(text.rfind('\r'), text.find('\r'));
        EXPECT_EQ(text.back(), '\n');
    }
    const std::string comment = "# 0:";
    size_t start = japanese.find(comment);
    ASSERT_EQ(start, english.find(comment));
    // The English must match the key byte for byte up to the sound comment and from "\nFrameSkip"
    // on; only the comment is translated.
    EXPECT_EQ(japanese.substr(0, start), english.substr(0, start));
    EXPECT_EQ(japanese.substr(japanese.find("\nFrameSkip")), english.substr(english.find("\nFrameSkip")));
    EXPECT_NE(english.find("# 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON\n"), std::string::npos);
}

// The download worker looks texts up on its own thread while the main thread
// changes the language and keeps using its own results.
TEST(LocalizedText, WorkerThreadLookupsLeaveMainThreadResultsAlone) {
    LanguageIndex = 1;
    // This narrow result must stay intact while the worker makes 3000 lookups of its own, which
    // only holds if those lookups take no slot from the main thread's results.
    const char* held = LocalizedText("ファイル %s のダウンロードに失敗しました");

    std::atomic<bool> bad{false};
    std::thread worker([&bad] {
        for (int i = 0; i < 3000; ++i) {
            std::string text = LocalizedText("アクセス制限などの設定をご確認ください");
            // The worker reads LanguageIndex while the main thread toggles it, so either language
            // is accepted; only a third text counts as wrong.
            if (text != "アクセス制限などの設定をご確認ください" &&
                text != "Please check your access permissions")
                bad = true;
            std::u16string wide = LocalizedTextW("MIDI読み込みエラー");
            if (wide != u"MIDI読み込みエラー" && wide != u"MIDI Read Error") bad = true;
        }
    });
    for (int i = 0; i < 3000; ++i) {
        LanguageIndex = i % 2;
        EXPECT_STREQ(held, "Failed to download file %s");
        if (i % 250 == 0) {  // twelve lookups of its own, fewer than the ring holds
            const char* text = LocalizedText("エラー");
            EXPECT_STREQ(text, i % 2 == 0 ? "エラー" : "Error");
        }
    }
    worker.join();
    EXPECT_FALSE(bad);
}

}  // namespace
