#include "support/demo_game_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "data/game_basic_data.h"
#include "data/map_data.h"
#include "data/tile_set.h"
#include "save/save_game.h"
#include "save/save_slot_file.h"
#include "support/database_writer.h"
#include "support/event_command_writer.h"
#include "support/image_writer.h"
#include "support/map_writer.h"
#include "support/picture_command_writer.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/tile_set_writer.h"

namespace {

constexpr int32_t kTile = 32;
constexpr int32_t kMapWidth = 30;
constexpr int32_t kMapHeight = 20;
constexpr int32_t kWaterSlot = 1;
constexpr int32_t kFlowerSlot = 2;
constexpr int kRate = 44100;

uint32_t argb(int r, int g, int b, int a = 255) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

struct Canvas {
    int width, height;
    std::vector<uint32_t> pixels;
    Canvas(int w, int h, uint32_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    void box(int x, int y, int w, int h, uint32_t colour) {
        for (int yy = std::max(0, y); yy < std::min(height, y + h); ++yy)
            for (int xx = std::max(0, x); xx < std::min(width, x + w); ++xx)
                pixels[static_cast<size_t>(yy) * width + xx] = colour;
    }
};

// An automatic tile's image: five pieces of one tile each, top to bottom,
// from the plain inside to the corners, in shades of one colour.
std::vector<uint8_t> autoTileImage(int r, int g, int b) {
    Canvas c(kTile, kTile * 5, argb(r, g, b));
    for (int piece = 1; piece < 5; ++piece) {
        const int y = piece * kTile;
        c.box(0, y, kTile, kTile, argb(r * 3 / 4, g * 3 / 4, b * 3 / 4));
        c.box(3, y + 3, kTile - 6, kTile - 6, argb(r, g, b));
    }
    return MakeTga(c.width, c.height, c.pixels, false);
}

// The base tile image, eight tiles a row: plain grounds (the meadow takes 0,
// 1 and 3), and at kBellTile a bell over a clear ground, which the bell's
// event shows as its graphic.
std::vector<uint8_t> baseTiles() {
    Canvas c(kTile * 8, kTile * 2, 0);
    for (int t = 0; t < 16; ++t)
        if (t != kBellTile)
            c.box(t % 8 * kTile, t / 8 * kTile, kTile, kTile, argb(60 + 9 * t, 160 - 6 * t, 40 + 12 * t));
    const int x = kBellTile % 8 * kTile, y = kBellTile / 8 * kTile;
    c.box(x + 13, y + 3, 6, 3, argb(90, 60, 30));
    c.box(x + 11, y + 6, 10, 4, kBellColour);
    for (int row = 0; row < 13; ++row) {
        const int width = 12 + row * 8 / 12;
        c.box(x + 16 - width / 2, y + 10 + row, width, 1, kBellColour);
        c.box(x + 16 - width / 2, y + 10 + row, 2, 1, argb(250, 220, 120));
    }
    c.box(x + 5, y + 23, 22, 3, argb(190, 140, 30));
    c.box(x + 14, y + 26, 4, 4, argb(80, 60, 40));
    return MakeTga(c.width, c.height, c.pixels, true);
}

// A flower tile over a clear ground, so the grass shows through.
std::vector<uint8_t> flowerImage() {
    Canvas c(kTile, kTile * 5, argb(0, 0, 0, 0));
    for (int piece = 0; piece < 5; ++piece) {
        const int y = piece * kTile;
        c.box(8, y + 10, 6, 6, argb(250, 120, 160));
        c.box(18, y + 16, 6, 6, argb(250, 230, 90));
        c.box(12, y + 22, 6, 6, argb(240, 240, 250));
    }
    return MakeTga(c.width, c.height, c.pixels, true);
}

// A character sheet: three walking patterns across, four directions down
// (down, left, right, up), each cell a figure with its face to one side.
std::vector<uint8_t> characterSheet(uint32_t body, uint32_t head) {
    Canvas c(kTile * 3, kTile * 4, argb(0, 0, 0, 0));
    const uint32_t eye = argb(20, 20, 40);
    for (int dir = 0; dir < 4; ++dir)
        for (int pattern = 0; pattern < 3; ++pattern) {
            const int x = pattern * kTile, y = dir * kTile;
            const int step = pattern == 1 ? 0 : (pattern == 0 ? -2 : 2);
            c.box(x + 9, y + 14, 14, 13, body);
            c.box(x + 10 + step, y + 27, 4, 4, body);
            c.box(x + 18 - step, y + 27, 4, 4, body);
            c.box(x + 10, y + 3, 12, 11, head);
            if (dir == 0) {
                c.box(x + 12, y + 7, 2, 2, eye);
                c.box(x + 18, y + 7, 2, 2, eye);
            } else if (dir == 1) {
                c.box(x + 11, y + 7, 2, 2, eye);
            } else if (dir == 2) {
                c.box(x + 19, y + 7, 2, 2, eye);
            }
        }
    return MakeTga(c.width, c.height, c.pixels, true);
}

// Eight bars of a pentatonic tune with a soft bass, plucked notes that fade.
std::vector<float> demoTune() {
    const int beat = kRate / 3;
    const int melody[] = {0, 2, 4, 7,  9,  7,  4, 2, 0, 4, 7, 12, 9, 7, 4, 2,
                          4, 7, 9, 12, 14, 12, 9, 7, 4, 2, 0, 2,  4, 2, 0, -3};
    const int beats = static_cast<int>(sizeof melody / sizeof melody[0]);
    std::vector<float> out(static_cast<size_t>(beat) * beats * 2, 0.0f);
    for (int n = 0; n < beats; ++n) {
        const double tone = 440.0 * std::pow(2.0, (melody[n] - 9) / 12.0);
        const double bass = 110.0 * std::pow(2.0, ((n / 8) % 2 ? -5 : 0) / 12.0);
        for (int i = 0; i < beat; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double pluck =
                std::exp(-4.0 * t) * (std::sin(2 * M_PI * tone * t) + 0.3 * std::sin(4 * M_PI * tone * t));
            const double low = 0.5 * std::sin(2 * M_PI * bass * (n * beat + i) / kRate);
            const size_t at = (static_cast<size_t>(n) * beat + i) * 2;
            out[at] = static_cast<float>(0.25 * pluck + 0.12 * low);
            out[at + 1] = static_cast<float>(0.2 * pluck + 0.15 * low);
        }
    }
    return out;
}

// A short rising chirp.
std::vector<int16_t> demoChime() {
    std::vector<int16_t> out;
    for (int i = 0; i < kRate / 5; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v = std::exp(-12.0 * t) * std::sin(2 * M_PI * (880 + 2000 * t) * t);
        out.push_back(static_cast<int16_t>(v * 12000));
    }
    return out;
}

// Sound command (140): play, kind, fixed number.
EventCommand playSound(int kind, int number) {
    return Line(140, {kind << 4 | number << 8, 0, 0, 0, 0, 0, 0});
}

// The stored value of an automatic tile with the same piece in all four quarters.
int32_t autoTile(int32_t slot, int32_t piece) {
    return (slot + 1) * 100000 + piece * 1111;
}

std::vector<uint8_t> tileSets() {
    TileSetList sets(1);
    sets[0].name = "デモ";
    sets[0].imageNames[0] = "MapChip/meadow.tga";
    sets[0].imageNames[kWaterSlot] = "MapChip/water.tga";
    sets[0].imageNames[kFlowerSlot] = "MapChip/flowers.tga";
    sets[0].tileTags.assign(32 + 16, 0);
    sets[0].tileFlags.assign(32 + 16, 0);
    return MakeTileSetFile(sets);
}

MapEvent talker(int32_t id, DemoTile at, const std::string& graphic, std::vector<EventCommand> lines) {
    MapEvent event;
    event.id = id;
    event.name = "demo" + std::to_string(id);
    event.x = at.x;
    event.y = at.y;
    event.pages[0].graphicName = graphic;
    lines.push_back(MakeEventCommand({0}));
    event.pages[0].commands = std::move(lines);
    return event;
}

EventCommand message(const std::string& text, uint8_t indent = 0) {
    return Line(101, {}, {text}, indent);
}

// Lines one level deeper, as the body of a case.
std::vector<EventCommand> nested(std::vector<EventCommand> lines) {
    for (EventCommand& line : lines)
        line.indent = static_cast<uint8_t>(line.indent + 1);
    return lines;
}

// A branch whose first condition leads to one list of lines and anything
// else to the other, each one level deeper.
std::vector<EventCommand> branched(EventCommand branch, std::vector<EventCommand> whenFirst,
                                   std::vector<EventCommand> otherwise) {
    std::vector<EventCommand> lines = {std::move(branch), Case(1)};
    for (EventCommand& line : nested(std::move(whenFirst)))
        lines.push_back(std::move(line));
    lines.push_back(ElseCase());
    for (EventCommand& line : nested(std::move(otherwise)))
        lines.push_back(std::move(line));
    lines.push_back(BranchEnd());
    return lines;
}

// Lines for a Japanese player and lines for any other, under a branch on the
// language the tour chose at its start.
std::vector<EventCommand> inPlayersLanguage(std::vector<EventCommand> japanese,
                                            std::vector<EventCommand> english) {
    return branched(Branch({{Var(kDemoEnglish), 1, 2}}), std::move(english), std::move(japanese));
}

// Lines one after another.
std::vector<EventCommand> joined(std::vector<std::vector<EventCommand>> parts) {
    std::vector<EventCommand> lines;
    for (std::vector<EventCommand>& part : parts)
        for (EventCommand& line : part)
            lines.push_back(std::move(line));
    return lines;
}

// A window picture (the window skin) of the size given, behind a text so that
// it reads over the meadow.
PictureLine textWindow(int32_t number, int32_t x, int32_t y, int32_t width, int32_t height) {
    PictureLine window;
    window.number = number;
    window.source = 3;
    window.text = "System/Window.png";
    window.splitX = width;
    window.splitY = height;
    window.x = x;
    window.y = y;
    return window;
}

// The message window draws its text and key cursor only: the tour puts a
// window picture behind them while they show.
std::vector<EventCommand> onMessageWindow(std::vector<EventCommand> lines) {
    constexpr int32_t kMessageWindow = 90;
    lines.insert(lines.begin(), textWindow(kMessageWindow, 4, 296, 632, 180).Build());
    lines.push_back(EraseLine(kMessageWindow, kMessageWindow, 0));
    return lines;
}

// One message in the player's language.
std::vector<EventCommand> say(const std::string& japanese, const std::string& english) {
    return onMessageWindow(inPlayersLanguage({message(japanese)}, {message(english)}));
}

// The language of the tour's messages: English unless the engine speaks
// Japanese, which it does on a Japanese system (the game's data asks for
// Japanese, and the engine takes English on any other system).
std::vector<EventCommand> chooseLanguage() {
    constexpr int32_t kSystemLanguageName = 9900076;
    return {Line(112, {1, kSystemLanguageName}, {"Japanese"}), Case(1),
            SetVar(Var(kDemoEnglish), 0, 0, 0, 0, 0, 1),       ElseCase(),
            SetVar(Var(kDemoEnglish), 1, 0, 0, 0, 0, 1),       BranchEnd()};
}

// Save and load (220) with a numbered slot.
EventCommand saveSlot(int32_t slot, uint8_t indent = 0) {
    return Line(220, {0, slot}, {}, indent);
}
EventCommand loadSlot(int32_t slot, uint8_t indent = 0) {
    return Line(220, {1, slot}, {}, indent);
}

// The text picture of the greeter, in both languages wherever it shows: it
// shows Japanese drawing beside Latin. It fades in on a window and drifts
// away with it, fading.
std::vector<EventCommand> driftingText() {
    PictureLine hello;
    hello.number = kDemoTextPicture;
    hello.source = 2;
    hello.x = 60;
    hello.y = 380;
    hello.frames = 30;
    hello.text = "スクリプトから来た文字のピクチャー\nText from the script, drifting away";
    PictureLine window = textWindow(kDemoTextPicture - 1, hello.x - 12, hello.y - 10, 380, 72);
    window.frames = hello.frames;
    PictureLine drift = MoveTo(kDemoTextPicture, 300, 220, 150, 30);
    drift.opacity = 0;
    PictureLine windowDrift = MoveTo(kDemoTextPicture - 1, drift.x - 12, drift.y - 10, 150, 30);
    windowDrift.opacity = 0;
    return {window.Build(), hello.Build(), windowDrift.Build(), drift.Build(),
            EraseLine(kDemoTextPicture - 1, kDemoTextPicture, 0, 190)};
}

// The greeter asks how to be shown around and acts on the answer: a picture
// of text that drifts away fading, or the chime. Cancel takes the chime.
std::vector<EventCommand> greeting(const std::string& question, const std::string& byText,
                                   const std::string& byBell) {
    constexpr int32_t kTwoChoicesCancelSecond = 2 | 3 << 4;
    std::vector<EventCommand> lines = {
        message(question),
        Line(102, {kTwoChoicesCancelSecond}, {byText, byBell}),
        Case(2),
        SetVar(Var(kDemoAnswer), 1, 0, 0, 0, 0, 1),
    };
    for (EventCommand& line : driftingText())
        lines.push_back(At(1, std::move(line)));
    for (EventCommand line :
         {Case(3), SetVar(Var(kDemoAnswer), 2, 0, 0, 0, 0, 1), At(1, playSound(2, 0)), BranchEnd()})
        lines.push_back(std::move(line));
    return lines;
}

std::vector<EventCommand> greeting() {
    return onMessageWindow(
        inPlayersLanguage(greeting("ようこそ、デモの世界へ！矢印キーで歩けます。\nどちらで案内しましょうか？",
                                   "文字のピクチャーで", "鐘の音で"),
                          greeting("Welcome to the demo! The arrow keys walk.\nHow shall I show you around?",
                                   "With a text picture", "With the bell's sound")));
}

// String operations (122) on a string variable as their source, which keeps
// what is not cut off.
constexpr int32_t kSourceVariable = 1;
// The first line into the target.
EventCommand cutFirstLine(int32_t target, int32_t source) {
    return Line(122, {target, kSourceVariable | 3 << 8, source}, {""});
}
// The first character into the target.
EventCommand cutFirstCharacter(int32_t target, int32_t source) {
    return Line(122, {target, kSourceVariable | 4 << 8, source}, {""});
}
// The last character into the target.
EventCommand cutLastCharacter(int32_t target, int32_t source) {
    return Line(122, {target, kSourceVariable | 1 << 8 | 1 << 18, source}, {""});
}

// The escape code that reads string variable n in a text.
std::string stringCode(int32_t variable) {
    return "\\s[" + std::to_string(variable - StrVar(0)) + "]";
}

// Branch on strings (112): case 1 when the string variable's text is exactly this one.
EventCommand whenText(int32_t variable, const std::string& text) {
    return Line(112, {1, variable}, {text});
}
EventCommand whenEmpty(int32_t variable) {
    return whenText(variable, "");
}

// Lines one level deeper, run again and again until a break.
std::vector<EventCommand> looped(std::vector<EventCommand> body) {
    std::vector<EventCommand> lines = {Loop()};
    for (EventCommand& line : nested(std::move(body)))
        lines.push_back(std::move(line));
    lines.push_back(LoopEnd());
    return lines;
}

// Every character that takes two bytes in UTF-8: the letters (and signs) of
// alphabets that set spaces between words, accented Latin, Greek, Cyrillic
// and more. The width count takes them as wide as Japanese characters, but a
// row must not be cut before or after them as it may be there.
std::string twoByteLetters() {
    std::string letters;
    for (unsigned code = 0x80; code < 0x800; ++code) {
        letters += static_cast<char>(0xC0 | code >> 6);
        letters += static_cast<char>(0x80 | (code & 0x3F));
    }
    return letters;
}

// What a character of string `character` is to the row it ends, in the
// variable `kind`: 0 a space, 1 part of a word, 2 a character that rows may
// be cut before and after (a Japanese one), or none at all.
std::vector<EventCommand> characterKind(int32_t kind, int32_t character, int32_t width, int32_t letters) {
    constexpr int32_t kContains = 2 << 28;
    return branched(whenText(character, " "), {SetVar(kind, 0)},
                    joined({{StringOp(width, 5, "<<GET_STRING_WIDTH_COUNT>>" + stringCode(character))},
                            branched(Branch({{width, 1, 2}}), {SetVar(kind, 1)},
                                     branched(Line(112, {1, letters | kContains}, {stringCode(character)}),
                                              {SetVar(kind, 1)}, {SetVar(kind, 2)}))}));
}

// The row (string `row`) was cut from the line (string `line`, which holds
// the rest) at the window's width. Where the cut fell inside a word, the word
// goes back to the line: the row ends at the space before it (which neither
// row shows) or after the Japanese character before it; a word wider than the
// window stays cut. A space where the row ends is not shown either.
std::vector<EventCommand> keepWordsWhole(int32_t row, int32_t line, int32_t letters) {
    const int32_t next = StrVar(5), probe = StrVar(6), character = StrVar(7), word = StrVar(8);
    const int32_t kind = Var(kDemoCharacterKind), width = Var(kDemoCharacterWidth);
    const std::vector<EventCommand> giveWordBack = {StringOp(line, 0, stringCode(word) + stringCode(line)),
                                                    Break()};
    std::vector<EventCommand> walkBack = joined({
        {StringOp(probe, 0, stringCode(row)), StringOp(word, 0, "")},
        looped(joined({
            {whenEmpty(probe), Case(1), At(1, Break()), BranchEnd(), cutLastCharacter(character, probe)},
            characterKind(kind, character, width, letters),
            {Branch({{kind, 0, 2}, {kind, 2, 2}}), Case(1), At(1, StringOp(row, 0, stringCode(probe)))},
            {Case(2), At(1, StringOp(row, 0, stringCode(probe) + stringCode(character)))},
            {ElseCase(), At(1, StringOp(word, 0, stringCode(character) + stringCode(word))), BranchEnd()},
            // Cases 1 and 2 found where the row may end.
            branched(Branch({{kind, 1, 5}}), giveWordBack, {}),
        })),
    });
    return joined({
        {StringOp(probe, 0, stringCode(line)), cutFirstCharacter(next, probe)},
        characterKind(kind, next, width, letters),
        branched(Branch({{kind, 0, 2}}), {cutFirstCharacter(next, line)},
                 branched(Branch({{kind, 1, 2}}), std::move(walkBack), {})),
    });
}

// The letter of string 1 as the message window shows it, in string 3: every
// line cut into rows of kDemoLetterColumns columns (a wide character takes
// two) between words, at most kDemoLetterLines rows, and a mark where more
// was left out.
std::vector<EventCommand> letterAsShown() {
    const int32_t letter = StrVar(1), line = StrVar(2), shown = StrVar(3), row = StrVar(4),
                  letters = StrVar(9);
    const int32_t rows = Var(kDemoRowsShown);
    const std::string cutRow =
        "<<CUT_STRING_WIDTH_COUNT=" + std::to_string(kDemoLetterColumns) + ">>" + stringCode(line);
    constexpr int32_t kCutBeforeSearch = 11;
    return joined({
        {
            // Lines ended by CR LF end by LF alone.
            Line(122, {letter, 8 << 8, 0}, {"\r"}),
            StringOp(line, 0, ""),
            StringOp(shown, 0, ""),
            SetVar(rows, 0),
            StringOp(letters, 0, twoByteLetters()),
        },
        looped(joined({
            {
                Branch({{rows, kDemoLetterLines, 1}}),
                Case(1),
                At(1, Break()),
                BranchEnd(),
                whenEmpty(line),
                Case(1),
                At(1, whenEmpty(letter)),
                At(1, Case(1)),
                At(2, Break()),
                At(1, BranchEnd()),
                At(1, cutFirstLine(line, letter)),
                BranchEnd(),
                // The row is the line's start as wide as the window takes; the line keeps the rest.
                StringOp(row, 5, cutRow),
            },
            // An empty line of the letter is an empty row (and a search for nothing finds nothing).
            branched(whenEmpty(row), {}, {StringOp(line, kCutBeforeSearch, stringCode(row))}),
            keepWordsWhole(row, line, letters),
            {
                StringOp(shown, 1, stringCode(row) + "\n"),
                SetVar(rows, 1, 0, 1),
            },
        })),
        {
            // Something was left out unless both are empty.
            whenEmpty(line),
            Case(1),
            At(1, whenEmpty(letter)),
            At(1, Case(1)),
            At(1, ElseCase()),
            At(2, StringOp(shown, 1, "……")),
            At(1, BranchEnd()),
            ElseCase(),
            At(1, StringOp(shown, 1, "……")),
            BranchEnd(),
        },
    });
}

// The courier brings a letter from the given address, or says that none was
// given; only with an address does the script hold a download. A download
// that brings nothing says why, as far as the game can tell: the server had
// no letter there, it refused with another status, the letter broke off on
// its way, or nothing answered at all.
std::vector<EventCommand> courier(const std::string& address) {
    if (address.empty())
        return say("手紙の配達人です。\n今日は届け先のアドレスがないので、\nネットワークには触れません。",
                   "I carry letters.\nToday there is no address to fetch from,\nso I stay off the network.");
    constexpr int32_t kWaitForIt = 2;
    constexpr int32_t kDownloadResult = 9000048;  // 1 when the last download is done
    constexpr int32_t kHttpStatus = 9000051;      // of the last answer; -1 when none came
    std::vector<EventCommand> read =
        joined({{StringOp(StrVar(1), 5, "Download/" + address.substr(address.find_last_of('/') + 1)),
                 SetVar(Var(kDemoLetters), 1, 0, 1)},
                letterAsShown(),
                say("届いた手紙：\n\\s[3]", "The letter says:\n\\s[3]")});
    const std::string status = "\\v[" + std::to_string(kDemoHttpStatus) + "]";
    std::vector<EventCommand> none = joined({
        {SetVar(Var(kDemoHttpStatus), kHttpStatus),
         Branch({{kHttpStatus, 404, 2}, {kHttpStatus, 300, 1}, {kHttpStatus, 0, 0}}), Case(1)},
        nested(say("手紙は届きませんでした。\nそのアドレスに手紙はありません\n（HTTP 404：見つかりません）。",
                   "No letter came:\nthe server has no letter at that address\n(HTTP 404, not found).")),
        {Case(2)},
        nested(say("手紙は届きませんでした。\nそのアドレスのサーバーが断りました\n（HTTPステータス" + status +
                       "）。",
                   "No letter came:\nthe server at that address refused it\n(HTTP status " + status + ").")),
        {Case(3)},
        nested(say("手紙は届きませんでした。\nサーバーは答えましたが、\n手紙が途中で切れました。",
                   "No letter came:\nthe server answered, but the letter\nbroke off on its way.")),
        {ElseCase()},
        nested(say("手紙は届きませんでした。\nそのアドレスからは何も返ってきません。",
                   "No letter came:\nnothing answered at that address.")),
        {BranchEnd()},
    });
    return joined({
        say("ローカルのアドレスから手紙を取ってきます。", "I will fetch a letter from the local address."),
        {Line(260, {kWaitForIt, 0}, {address, "Download/"})},
        branched(Branch({{kDownloadResult, 1, 2}}), std::move(read), std::move(none)),
    });
}

std::vector<uint8_t> tourMap(const std::string& address) {
    MapData map;
    map.header.name = "はじまりの野原";
    map.header.width = kMapWidth;
    map.header.height = kMapHeight;
    map.SizeLayers();
    for (int32_t x = 0; x < kMapWidth; ++x)
        for (int32_t y = 0; y < kMapHeight; ++y) {
            map.layers[0][x][y] = (x + y) % 7 == 0 ? 1 : 0;
            if (y == 9 || x == 14) map.layers[0][x][y] = 3;
        }
    // A pond, its rim drawn with the automatic tile's edge pieces.
    for (int32_t x = 18; x < 25; ++x)
        for (int32_t y = 2; y < 7; ++y) {
            const bool rim = x == 18 || x == 24 || y == 2 || y == 6;
            map.layers[0][x][y] = autoTile(kWaterSlot, rim ? 1 + (x + y) % 4 : 0);
        }
    for (int32_t x = 2; x < 12; x += 3)
        for (int32_t y = 12; y < 18; y += 2)
            map.layers[1][x][y] = autoTile(kFlowerSlot, 0);

    map.events.push_back(talker(0, kDemoGreeter, "CharaChip/villager.png", greeting()));
    map.events.push_back(talker(1, {20, 10}, "CharaChip/villager.png",
                                say("池のほとりは気持ちがいいね。", "It is pleasant by the pond.")));
    // A bell on the path that chimes when the player steps against it.
    MapEvent bell = talker(2, kDemoBell, "", {playSound(2, 0), SetVar(Var(1), 1, 0, 1)});
    // A graphic tile counts tiles of the base image from 0, not map tile numbers (which start at 32).
    bell.pages[0].graphicTile = kBellTile;
    bell.pages[0].trigger = 3;
    map.events.push_back(bell);
    // The library corner: the scribe saves, the cracked tablet tries its
    // damaged slot and the game goes on, the reader loads the scribe's save.
    // Lines after a successful load never run: the loaded game takes over.
    map.events.push_back(talker(
        3, kDemoScribe, "CharaChip/scribe.png",
        joined({{SetVar(Var(kDemoSaves), 1, 0, 1), saveSlot(kDemoSaveSlot), SetVar(Var(kDemoAfterSave), 1)},
                say("旅の記録をスロット1に書きました。\n隣の読み手に頼めば、ここへ戻れます。",
                    "I wrote your journey into slot 1.\nAsk the reader beside me to come back here.")})));
    map.events.push_back(
        talker(4, kDemoTablet, "CharaChip/tablet.png",
               joined({say("ひびの入った石板だ。スロット2の記録を読んでみよう。",
                           "A cracked tablet. Let us read the record of slot 2."),
                       {loadSlot(kDemoDamagedSlot), SetVar(Var(kDemoRefusals), 1, 0, 1)},
                       say("記録は壊れていて読めなかった。\nでも旅はそのまま続く。",
                           "The record was damaged and could not be read.\nBut the journey goes on.")})));
    map.events.push_back(
        talker(5, kDemoReader, "CharaChip/scribe.png",
               joined({say("スロット1の記録を読みます。", "I will read the record of slot 1."),
                       {SetVar(Var(kDemoLoadTries), 1), loadSlot(kDemoSaveSlot)},
                       say("記録が見つかりませんでした。", "No record was found.")})));
    map.events.push_back(talker(6, kDemoCourier, "CharaChip/villager.png", courier(address)));
    return MakeMapFile(map);
}

// A slot file of this game whose body breaks off after the title: loading it
// must be refused and leave the game as it was.
std::vector<uint8_t> damagedSlot(const std::string& title) {
    std::vector<uint8_t> buffer(kSaveBodyStart, 0);
    buffer.push_back(kSaveMarker);
    const uint16_t count = static_cast<uint16_t>(title.size() + 1);
    buffer.push_back(static_cast<uint8_t>(count));
    buffer.push_back(static_cast<uint8_t>(count >> 8));
    buffer.insert(buffer.end(), title.begin(), title.end());
    buffer.push_back(0);
    constexpr uint16_t kVersion = 146;
    buffer.push_back(kVersion & 0xFF);
    buffer.push_back(kVersion >> 8);
    return PackSaveFile(buffer, static_cast<int32_t>(buffer.size()) - kSaveBodyStart);
}

// A square image with a border of one colour around a fill of another.
std::vector<uint8_t> framedSquare(int size, int border, uint32_t edge, uint32_t fill) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool onEdge = x < border || y < border || x >= size - border || y >= size - border;
            pixels[static_cast<size_t>(y) * size + x] = onEdge ? edge : fill;
        }
    return MakeTga(size, size, pixels, true);
}

// The key-wait cursor: two frames of a small triangle pointing down.
std::vector<uint8_t> keyCursor() {
    const int w = 16, h = 8;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h * 2, 0);
    for (int frame = 0; frame < 2; ++frame)
        for (int y = 0; y < h - frame; ++y)
            for (int x = y; x < w - y; ++x)
                pixels[static_cast<size_t>(frame * h + y + frame) * w + x] = 0xFFFFFFFFu;
    return MakeTga(w, h * 2, pixels, true);
}

void addWindows(SmallGameOptions& game) {
    game.extraFiles.push_back({"System/Window.png", framedSquare(48, 4, 0xFFD0D8FFu, 0xE0182050u)});
    game.extraFiles.push_back({"System/Cursor.png", framedSquare(48, 2, 0xFFFFFFFFu, 0x804060C0u)});
    game.extraFiles.push_back({"System/KeyCursor.png", keyCursor()});
    game.editDatabases = [](SmallGameDatabases& dbs) {
        DbTypeSpec windows;
        windows.name = "Windows";
        windows.fields = {{"File", 2, 0}, {"Frames", 1, 1}};
        windows.entries = {
            {{2}, {"System/KeyCursor.png"}}, {{1}, {"System/Window.png"}}, {{1}, {"System/Cursor.png"}}};
        dbs.system.types[10] = windows;
        DbTypeSpec colours;
        colours.name = "Colors";
        colours.fields = {{"R", 1, 0}, {"G", 1, 0}, {"B", 1, 0}};
        colours.entries = {{{255, 255, 255}, {}}, {{255, 220, 80}, {}}, {{120, 220, 255}, {}}};
        dbs.system.types[12] = colours;
    };
}

// A soft dark ellipse under every frame of a three-by-four sheet.
std::vector<uint8_t> shadowSheet() {
    const int w = 3 * kTile, h = 4 * kTile;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = x % kTile - 16, dy = y % kTile - 28;
            if (dx * dx * 9 + dy * dy * 100 <= 900) px[static_cast<size_t>(y) * w + x] = 0x60000000;
        }
    return MakeTga(w, h, px, true);
}

// A grey stone slab with a crack across it, the same in every frame.
std::vector<uint8_t> tabletSheet() {
    Canvas c(kTile * 3, kTile * 4, argb(0, 0, 0, 0));
    for (int y = 0; y < c.height; y += kTile)
        for (int x = 0; x < c.width; x += kTile) {
            c.box(x + 7, y + 6, 18, 24, argb(120, 120, 130));
            c.box(x + 9, y + 8, 14, 20, argb(170, 170, 180));
            for (int i = 0; i < 10; ++i)
                c.box(x + 10 + i, y + 12 + (i * 7) % 9, 2, 2, argb(60, 60, 70));
        }
    return MakeTga(c.width, c.height, c.pixels, true);
}

// Every few seconds: a warm tone and back, a shake, and a faded return of the scene.
CommonEvent screenEffects() {
    std::vector<EventCommand> lines = {
        Wait(240), Line(151, {140 | 110 << 8 | 70 << 16, 60}),
        Wait(180), Line(151, {100 | 100 << 8 | 100 << 16, 60}),
        Wait(120), Line(280, {0x100 | 2 | 2 << 4, 40}),
        Wait(180), Line(160, {-1, 40}),
        Line(161), Line(151, {60 | 60 << 8 | 80 << 16, 0}),
        Line(162), Wait(120),
        Line(161), Line(151, {100 | 100 << 8 | 100 << 16, 0}),
        Line(162),
    };
    return ParallelCommonEventRecord(lines, true);
}

// A round emblem: rings of colour on a clear ground.
std::vector<uint8_t> emblem() {
    const int size = 64;
    std::vector<uint32_t> px(static_cast<size_t>(size) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = x - 32, dy = y - 32, d = dx * dx + dy * dy;
            if (d > 30 * 30) continue;
            const uint32_t ring = static_cast<uint32_t>(d / 150);
            px[static_cast<size_t>(y) * size + x] =
                0xFF000000u | (200 - ring * 20) << 16 | (80 + ring * 25) << 8 | (60 + ring * 30);
        }
    return MakeTga(size, size, px, true);
}

// Pictures over the map: the emblem fades in, travels turning, swells while
// fading, pulses and is erased with a fade; a caption and a gradient bar stay.
CommonEvent pictureShow() {
    PictureLine captionWindow = textWindow(2, 6, 6, 428, 48);
    captionWindow.frames = 60;
    PictureLine caption;
    caption.number = 3;
    caption.source = 2;
    caption.x = 16;
    caption.y = 16;
    caption.frames = 60;
    caption.text = "Pictures move, turn, fade and carry text";
    PictureLine bar;
    bar.number = 4;
    bar.source = 3;
    bar.splitX = 240;
    bar.splitY = 6;
    bar.x = 16;
    bar.y = 40;
    bar.text = "<GRADX-930-039>";
    PictureLine arrive = ShowImage(1, "Picture/emblem.tga", 80, 120);
    arrive.anchor = 1;
    arrive.frames = 60;
    PictureLine travel = MoveTo(1, 560, 160, 120);
    travel.angle = 3600;
    PictureLine swell = MoveTo(1, 320, 300, 120);
    swell.opacity = 90;
    swell.zoom = 200;
    swell.angle = 0;
    std::vector<EventCommand> lines = {
        captionWindow.Build(),
        caption.Build(),
        bar.Build(),
        arrive.Build(),
        Wait(60),
        travel.Build(),
        Wait(120),
        swell.Build(),
        Wait(120),
        PictureEffect(17, 1, 1, 200, 0, 0, 40),
        Wait(60),
        EraseLine(1, 1, 60),
        Wait(120),
    };
    return ParallelCommonEventRecord(lines, true);
}

}  // namespace

bool IsLocalDownloadAddress(const std::string& address) {
    std::string rest;
    for (const char* scheme : {"http://", "https://"})
        if (address.rfind(scheme, 0) == 0) rest = address.substr(std::strlen(scheme));
    if (rest.empty()) return false;
    for (char c : address)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || std::strchr("\\?#", c)) return false;
    const size_t slash = rest.find('/');
    if (slash == std::string::npos || slash + 1 >= rest.size() || rest.back() == '/') return false;
    std::string host = rest.substr(0, slash);
    if (host.find('@') != std::string::npos) return false;
    if (host.rfind("[::1]", 0) == 0) {
        host = host.substr(5);
        return host.empty() || host[0] == ':';
    }
    host = host.substr(0, host.find(':'));
    if (host == "localhost") return true;
    int a = 0, b = 0, c = 0, d = 0;
    char tail = 0;
    return std::sscanf(host.c_str(), "%d.%d.%d.%d%c", &a, &b, &c, &d, &tail) == 4 && a == 127 &&
           std::max({b, c, d}) <= 255 && std::min({b, c, d}) >= 0;
}

void WriteDemoGame(const std::string& folder, const std::string& downloadAddress) {
    if (!downloadAddress.empty() && !IsLocalDownloadAddress(downloadAddress))
        throw std::invalid_argument("the demo downloads only from an address on this machine: " +
                                    downloadAddress);
    SmallGameOptions game;
    game.title = "Engine Demo";
    // The game's data asks for Japanese messages: the engine then speaks
    // Japanese on a Japanese system and English on any other.
    game.language = 0;
    game.titlePlus = " - a tour written by the engine's own tools";
    game.mapWidth = kMapWidth;
    game.mapHeight = kMapHeight;
    game.eventsPerMap = 0;
    game.startX = kDemoStart.x;
    game.startY = kDemoStart.y;
    // Whole-tile steps, as a tile-based tour expects, and sheets of three
    // patterns in four directions, as characterSheet draws them.
    game.editBasicData = [](GameBasicData& data) {
        data.FullTileMove = 1;
        data.ChipDirections = 4;
        data.PatternCount = 3;
    };
    game.sounds[0] = {{"BGM/DemoTune.ogg", 80}};
    game.sounds[2] = {{"SE/Chime.wav"}};
    // The tour starts with its music and a chime, once; the screen effects and
    // the pictures run beside it.
    game.commonEvents = {
        AutoRunCommonEvent(joined({chooseLanguage(), {playSound(0, 0), playSound(2, 0), SetVar(Var(0), 1)}}),
                           0),
        screenEffects(), pictureShow()};
    addWindows(game);
    auto windows = game.editDatabases;
    game.editDatabases = [windows](SmallGameDatabases& dbs) {
        windows(dbs);
        dbs.system.types[9].entries[0].texts[0] = "CharaChip/shadow.png";
    };
    // The demo starts with no letter of an earlier run.
    std::filesystem::remove_all(folder + "Download");
    std::vector<GameFile> files = MakeSmallGameFiles(game);
    for (GameFile& file : files) {
        if (file.name == MapFileName(0)) file.bytes = tourMap(downloadAddress);
        if (file.name == "BasicData/TileSetData.dat") file.bytes = tileSets();
    }
    files.push_back({"MapChip/meadow.tga", baseTiles()});
    files.push_back({"MapChip/water.tga", autoTileImage(60, 110, 220)});
    files.push_back({"MapChip/flowers.tga", flowerImage()});
    files.push_back({"CharaChip/hero.png", characterSheet(argb(60, 90, 200), argb(250, 210, 170))});
    files.push_back({"CharaChip/villager.png", characterSheet(argb(170, 80, 60), argb(240, 200, 160))});
    files.push_back({"CharaChip/scribe.png", characterSheet(argb(70, 140, 90), argb(235, 205, 170))});
    files.push_back({"CharaChip/tablet.png", tabletSheet()});
    files.push_back({"CharaChip/shadow.png", shadowSheet()});
    files.push_back({"Picture/emblem.tga", emblem()});
    files.push_back({"BGM/DemoTune.ogg", MakeOggVorbis(demoTune(), kRate, 2)});
    files.push_back({"SE/Chime.wav", MakeWav(demoChime(), kRate, 1)});
    for (const GameFile& file : files)
        WriteFileBytes(folder + "Data/" + file.name, file.bytes);
    char slotName[64];
    std::snprintf(slotName, sizeof slotName, "%s%.2i.sav", kDefaultSavePrefix, kDemoDamagedSlot);
    WriteFileBytes(folder + slotName, damagedSlot(game.title));
    if (!downloadAddress.empty()) {
        // The letter comes straight from this machine, whatever proxy the environment names.
        const std::string ini = "[DEFAULT]\r\nProxy=NO\r\nProxyPort=\r\n";
        WriteFileBytes(folder + "Game.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
    }
}
