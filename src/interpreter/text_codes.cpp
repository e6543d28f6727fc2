/*
 * Expands the backslash codes of message text. ScanTextCodes finds each code and its byte
 * position; ExpandTextCodes replaces the codes from the last to the first. Value codes become
 * numbers or strings read from the variables, the databases or a picture, and formatting codes
 * become tokens for the renderer. A token is a 0x01 byte, a length byte counting the bytes after
 * the first, a kind byte, payload bytes stored as value + 14 and, for some kinds, a closing 0x01;
 * PreparedCharBytes lets a later scan step over a token whole. The text after the current code
 * sits reversed in a TextTail, and a second pass runs when a database code inserted text.
 */
#include "interpreter/text_codes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "interpreter/script_picture_links.h"
#include "platform/text/txt.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/game_variables.h"
#include "variables/variable_report.h"

namespace {

// A code word as written after its backslash. Codes that take "[n]" end in
// "["; the three whose text runs on for the renderer ("\r[", "\img[",
// "\imgS[") end there too but take no number.
struct CodeWord {
    std::string_view word;
    int32_t code;
    // False for the plain codes and for the three that end in "[" yet keep their text: each is
    // replaced by its backslash and word alone, and the rest stays for the renderer.
    bool takesNumber;
    const char* missingBracketKey;  // the report when no "]" follows
};

// No word here is a prefix of another, so matchCodeWord's first hit is the only possible one. The
// database words are expanded by expandDatabaseCode and never use their report key from this
// table.
constexpr CodeWord kCodeWords[] = {
    {"!", 117, false, nullptr},
    {"-[", 107, true, "エラー：\\-の「]」が見つかりません"},
    {".", 116, false, nullptr},
    {"<", 113, false, nullptr},
    {">", 112, false, nullptr},
    {"A+", 132, false, nullptr},
    {"A-", 133, false, nullptr},
    {"E", 105, false, nullptr},
    {"N", 106, false, nullptr},
    {"^", 120, false, nullptr},
    {"ax[", 135, true, "エラー：\\axの「]」が見つかりません"},
    {"ay[", 136, true, "エラー：\\ayの「]」が見つかりません"},
    {"bx[", 146, true, "エラー：\\bx[の「]」が見つかりません"},
    {"c[", 101, true, "エラー：\\cの「]」が見つかりません"},
    {"cself[", 31, true, "エラー：\\cselfの「]」が見つかりません"},
    {"cdb[", 51, true, "エラー：\\?dbの「]」が見つかりません"},
    {"cE[", 141, true, "エラー：\\cE[の「]」が見つかりません"},
    {"cS[", 144, true, "エラー：\\cS[の「]」が見つかりません"},
    {"font[", 102, true, "エラー：\\fontの「]」が見つかりません"},
    {"f[", 103, true, "エラー：\\fの「]」が見つかりません"},
    {"f+[", 147, true, "エラー：\\f+[の「]」が見つかりません"},
    {"i[", 126, true, "エラー：\\iの「]」が見つかりません"},
    {"img[", 127, false, nullptr},
    {"imgS[", 142, false, nullptr},
    {"iS[", 137, true, "エラー：\\iの「]」が見つかりません"},
    {"isize[", 145, true, "エラー：\\isize[の「]」が見つかりません"},
    {"m[", 104, true, "エラー：\\mの「]」が見つかりません"},
    {"mx[", 130, true, "エラー：\\mxの「]」が見つかりません"},
    {"my[", 131, true, "エラー：\\myの「]」が見つかりません"},
    {"pic[", 150, true, "エラー：\\pic[の「]」が見つかりません"},
    {"r[", 108, false, nullptr},
    {"s[", 20, true, "エラー：\\sの「]」が見つかりません"},
    {"self[", 30, true, "エラー：\\selfの「]」が見つかりません"},
    {"sys[", 40, true, "エラー：\\sysの「]」が見つかりません"},
    {"sysS[", 41, true, "エラー：\\sysSの「]」が見つかりません"},
    {"sdb[", 52, true, "エラー：\\?dbの「]」が見つかりません"},
    {"sp[", 114, true, "エラー：\\spの「]」が見つかりません"},
    {"space[", 122, true, "エラー：\\spaceの「]」が見つかりません"},
    {"sh+", 148, false, nullptr},
    {"sh-", 149, false, nullptr},
    {"udb[", 50, true, "エラー：\\?dbの「]」が見つかりません"},
    {"v[", 10, true, "エラー：\\v[の「]」が見つかりません"},
    {"wE[", 143, true, "エラー：\\wE[の「]」が見つかりません"},
};

// "\v1[" to "\v9[" share one entry.
constexpr CodeWord kSpareVariableWord = {"v?[", 11, true, "エラー：\\v?の「]」が見つかりません"};

const CodeWord* wordOfCode(int32_t code) {
    // Codes 11 to 19 share a three-byte word, the same length as "v3[", so the word length
    // computed by expandCode still covers the digit.
    if (code >= 11 && code <= 19) return &kSpareVariableWord;
    for (const CodeWord& w : kCodeWords)
        if (w.code == code) return &w;
    return nullptr;
}

// The bytes that may follow a backslash to start a code word.
constexpr std::array<bool, 256> kCodeInitials = [] {
    std::array<bool, 256> table{};
    // Each initial is the first byte of some word; a byte left out here would make ScanTextCodes
    // treat its backslash as a lone one (code 2).
    for (char c : std::string_view("!-.<>AEN^abcfimprsuvw"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool isCodeInitial(unsigned char b) {
    return kCodeInitials[b];
}

bool isValueCode(int32_t code) {
    // The codes that read a value: variables, strings, self and system values and the database
    // codes. Code 150 (\pic) lies outside this range, so a scan for value codes only does not keep
    // it.
    return code >= 10 && code <= 52;
}

// The code whose word follows the backslash at p, or 0.
int32_t matchCodeWord(const std::string& text, size_t p) {
    // The caller has already checked that text[p + 1] is a code initial, so at is in range. For
    // example "\v3[7]" gives 13, while "\v0[" and a "\v[" that ends the text give 0.
    const size_t n = text.size();
    const size_t at = p + 1;
    if (text[at] == 'v') {
        // "\v[" and "\pic[" need one more byte after their bracket.
        if (at + 1 < n && text[at + 1] == '[') return at + 2 < n ? 10 : 0;
        if (at + 2 < n && text[at + 1] >= '1' && text[at + 1] <= '9' && text[at + 2] == '[')
            return 10 + (text[at + 1] - '0');
        return 0;
    }
    for (const CodeWord& w : kCodeWords) {
        if (w.word[0] != text[at]) continue;
        const size_t length = w.word.size();
        if (at + length > n || text.compare(at, length, w.word) != 0) continue;
        if (w.code == 150 && at + length >= n) return 0;
        return w.code;
    }
    return 0;
}

// The text from a code's position to the end, kept reversed so that
// replacing its front costs only the bytes replaced: the codes of a pass are
// expanded from the last to the first, each at the front of what follows it.
class TextTail {
  public:
    size_t size() const { return reversed_.size(); }
    char at(size_t i) const { return reversed_[reversed_.size() - 1 - i]; }

    // The first position at or after `from` that holds c, or npos.
    size_t find(char c, size_t from) const {
        if (from >= reversed_.size()) return std::string::npos;
        // Logical positions from `from` to the end are reversed indices 0 to size - 1 - from, so
        // the last hit of memrchr is the first logical one. For example, "ab]c]" is held as
        // "]c]ba": find(']', 0) hits reversed index 2 and returns 5 - 1 - 2 = 2.
        const void* hit = memrchr(reversed_.data(), c, reversed_.size() - from);
        if (!hit) return std::string::npos;
        return reversed_.size() - 1 - static_cast<size_t>(static_cast<const char*>(hit) - reversed_.data());
    }

    void prepend(const char* data, size_t count) {
        const size_t old = reversed_.size();
        reversed_.resize(old + count);
        // Appending the reversed bytes at the back of reversed_ puts them at the logical front.
        std::reverse_copy(data, data + count, reversed_.begin() + static_cast<std::ptrdiff_t>(old));
    }

    void replaceFront(size_t count, const std::string& with) {
        // The count is capped at the size, so asking for more than is held empties the tail before
        // the new text goes in.
        reversed_.resize(reversed_.size() - std::min(count, reversed_.size()));
        prepend(with.data(), with.size());
    }

    // The number that starts at `from`, read as LeadingInteger reads it.
    int32_t leadingInteger(size_t from) const {
        size_t p = from;
        const size_t n = size();
        // Skips the space and the bytes tab to carriage return, then takes one optional sign and
        // the digits. Text with no digits gives 0.
        while (p < n && (at(p) == ' ' || (at(p) >= '\t' && at(p) <= '\r')))
            ++p;
        bool negative = false;
        if (p < n && (at(p) == '+' || at(p) == '-')) negative = at(p++) == '-';
        int64_t value = 0;
        while (p < n && at(p) >= '0' && at(p) <= '9') {
            // The value stops growing at 2^31, so long digit runs cannot overflow: "-2147483648"
            // gives INT32_MIN and "99999999999" gives INT32_MAX.
            value = std::min<int64_t>(value * 10 + (at(p++) - '0'), int64_t{INT32_MAX} + 1);
        }
        if (negative) value = -value;
        return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
    }

    void appendTo(std::string& out) const { out.append(reversed_.rbegin(), reversed_.rend()); }
    void clear() { reversed_.clear(); }

  private:
    std::string reversed_;
};

struct ExpansionContext {
    // The event, common event and map of the caller, read by the self, common self and database
    // codes.
    int32_t eventId;
    int32_t commonEventId;
    int32_t mapId;
};

// A variable call ID formed as 32-bit arithmetic forms it: n is not checked.
int32_t idOf(int64_t base, int64_t n) {
    // base + n is taken modulo 2^32, so a negative or huge n wraps; for example base 2000000 with
    // n = -2000001 gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(base + n));
}

std::string numberText(int32_t value) {
    // Sixteen bytes hold the longest int32 text, "-2147483648", which is eleven.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

int32_t clampTo(int64_t value, int64_t low, int64_t high) {
    return static_cast<int32_t>(std::max(low, std::min(value, high)));
}

std::string token(uint8_t kind, std::initializer_list<uint8_t> payload = {}, bool closing = false) {
    std::string t;
    t += '\x01';
    // The length counts the length byte, the kind, the payload and the closing byte;
    // PreparedCharBytes adds one for the leading 0x01.
    t += static_cast<char>(2 + payload.size() + (closing ? 1 : 0));
    t += static_cast<char>(kind);
    for (uint8_t b : payload)
        t += static_cast<char>(b);
    if (closing) t += '\x01';
    return t;
}

// Digits are stored as value + 14, so that no payload byte is 0 or 1.
std::string twoDigitToken(uint8_t kind, int32_t v, bool closing) {
    // Base-64 digits; for example v = 5000 gives the bytes 92 and 22 (78 + 14 and 8 + 14).
    return token(kind, {static_cast<uint8_t>(v / 64 + 14), static_cast<uint8_t>(v % 64 + 14)}, closing);
}

std::string threeDigitToken(uint8_t kind, int32_t v, bool closing) {
    // For example 9999 gives 16, 42 and 29 (2, 28 and 15, each + 14), and 65535 gives 29, 77 and
    // 77.
    return token(kind,
                 {static_cast<uint8_t>(v / 4096 + 14), static_cast<uint8_t>((v / 64) % 64 + 14),
                  static_cast<uint8_t>(v % 64 + 14)},
                 closing);
}

void reportWithLocation(const char* key) {
    ReportError(true, LocalizedText(key), ErrorLocationText(), "");
}

// The text that a code with a number puts in its place.
std::string codeWithNumber(int32_t code, int32_t n, const ExpansionContext& context) {
    Game_Variables& v = Variables;
    switch (code) {
        case 10:
            return numberText(v.GetVariable(idOf(2000000, n)));
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
            // The digit after \v picks a block of 100000: "\v3[5]" is code 13 and reads variable
            // 2000000 + 300000 + 5 = 2300005.
            return numberText(v.GetVariable(idOf(2000000 + (code - 10) * 100000, n)));
        case 20: {
            std::string s = v.GetVariableString(idOf(3000000, n));
            // The string is cut at its first NUL byte, so nothing past it reaches the message.
            s.resize(std::strlen(s.c_str()));
            return s;
        }
        case 30:
            // mapOverride is set to the caller's map before the read. The ID is 1000000 + eventId
            // * 10 + n; event 4 with n = 2 reads 1000042.
            v.mapOverride = context.mapId;
            return numberText(v.GetVariable(idOf(1000000 + int64_t{context.eventId} * 10, n)));
        case 31: {
            const int32_t id = idOf(15000000 + int64_t{context.commonEventId} * 100, n);
            // Slots 5 to 9 are read as strings and the rest as numbers: common event 3 with n = 7
            // reads string 15000307.
            if (n >= 5 && n <= 9) return v.GetVariableString(id);
            return numberText(v.GetVariable(id));
        }
        case 40:
            return numberText(v.GetVariable(idOf(9000000, n)));
        case 41:
            return v.GetVariableString(idOf(9900000, n));
        case 150:
            return ScriptPictureLinks.pictureText(n);
        case 101:
            if (n > 9999)
                ReportError(true, LocalizedText("エラー：\\cの[]内は9999以下までしか受け付けません"),
                            FormatLocalized("指定色 > %d", n), ErrorLocationText());
            // Only values above 9999 are reported; a negative value is clamped to 0 without a
            // report.
            return threeDigitToken(2, clampTo(n, 0, 9999), true);
        case 102:
            if (n < 0 || n > 3)
                ReportError(true, LocalizedText("エラー：\\fontの[ ]内の値が0～3の範囲を超えています"), "",
                            "");
            // The face number reaches the renderer unclamped.
            return token(17, {static_cast<uint8_t>(n + 14)}, true);
        case 103:
            return twoDigitToken(3, clampTo(n, 2, 999), true);
        case 104:
            return twoDigitToken(4, std::max(1, std::min(n, ScreenWidth)), true);
        case 107:
            // Out of range is reported only in test play. The payload is the clamped value + 120,
            // so -100 to 100 becomes 20 to 220.
            if ((n < -100 || n > 100) && TestPlay)
                ReportError(true, LocalizedText("エラー：\\-の数値が-100～100の範囲を超えています"),
                            numberText(n), ErrorLocationText());
            return token(7, {static_cast<uint8_t>(clampTo(n, -100, 100) + 120)});
        case 114:
            // Above 60000 becomes 60000, and 0 or below becomes 65535.
            return threeDigitToken(12, n > 60000 ? 60000 : n <= 0 ? 65535 : n, true);
        case 122:
            return twoDigitToken(18, clampTo(int64_t{n} + 1000, 0, 2000), false);
        case 126:
            return threeDigitToken(22, clampTo(n, 0, 9999), false);
        case 130:
            // The offset of 5000 keeps negative values positive in the digits; "\mx[-20]" stores
            // 4980.
            return twoDigitToken(24, clampTo(int64_t{n} + 5000, 0, 10000), true);
        case 131:
            return twoDigitToken(25, clampTo(int64_t{n} + 5000, 0, 10000), true);
        case 135:
            return twoDigitToken(29, clampTo(int64_t{n} + 5000, 0, 10000), true);
        case 136:
            return twoDigitToken(30, clampTo(int64_t{n} + 5000, 0, 10000), true);
        case 137:
            return threeDigitToken(31, clampTo(n, 0, 9999), false);
        case 141:
            // -1 to 9999 is stored shifted by one, so -1 becomes 0.
            return threeDigitToken(33, clampTo(n, -1, 9999) + 1, false);
        case 143:
            return twoDigitToken(35, clampTo(n, 1, 5), true);
        case 144:
            return threeDigitToken(36, clampTo(n, -1, 9999) + 1, false);
        case 145:
            return threeDigitToken(37, clampTo(n, 0, 999), false);
        case 146:
            return twoDigitToken(38, clampTo(int64_t{n} + 5000, 0, 10000), true);
        case 147:
            return twoDigitToken(39, clampTo(int64_t{n} + 5000, 0, 10000), true);
        // An unknown code yields nothing, so the text it covers is erased.
        default:
            return {};
    }
}

// The token of a code without a number.
std::string plainCodeToken(int32_t code) {
    switch (code) {
        case 105:
            return token(5);
        case 106:
            return token(6);
        case 108:
            return token(9);
        case 112:
            return token(32);
        case 113:
            return token(11);
        case 116:
            return token(14);
        case 117:
            return token(15);
        case 120:
            return token(16);
        case 127:
            return token(23);
        case 132:
            return token(26);
        case 133:
            return token(27);
        case 142:
            return token(34);
        case 148:
            return token(40);
        case 149:
            return token(41);
        default:
            return {};
    }
}

// "\udb[...]", "\cdb[...]", "\sdb[...]": a type name, a data name or a cell.
// True when it inserted a database text, which asks for a second pass.
bool expandDatabaseCode(int32_t code, TextTail& tail) {
    constexpr size_t kWordLength = 5;
    Database& db = code == 50 ? UserDb : code == 51 ? VariableDb : SystemDb;
    const int64_t base = code == 50 ? 1000000000 : code == 51 ? 1100000000 : 1300000000;
    // The colons are looked for past the code's own brackets too.
    const size_t firstColon = tail.find(':', 0);
    int32_t form = 0;
    int32_t type = 0;
    int32_t data = 0;
    size_t lastStart = kWordLength;
    if (firstColon != std::string::npos) {
        // With a colon the number after "[" is the type. With one colon the number after it is the
        // data; with two, the data sits between the colons and the last number follows the second.
        type = tail.leadingInteger(kWordLength);
        const size_t secondColon = tail.find(':', firstColon + 1);
        if (secondColon == std::string::npos) {
            form = 1;
            lastStart = firstColon + 1;
        } else {
            data = tail.leadingInteger(firstColon + 1);
            form = 2;
            lastStart = secondColon + 1;
        }
    }
    const size_t close = tail.find(']', lastStart);
    if (close == std::string::npos) {
        reportWithLocation("エラー：\\?dbの「]」が見つかりません");
        // The tail is left as it was, so the code stays in the text as written.
        return false;
    }
    const int32_t last = tail.leadingInteger(lastStart);
    std::string inserted;
    bool secondPass = false;
    if (form == 0) {
        inserted = db.TypeName(last);
    } else if (form == 1) {
        inserted = db.DataName(type, last, 0);
        secondPass = true;
    } else {
        const int32_t id = idOf(base + int64_t{type} * 1000000 + int64_t{data} * 100, last);
        inserted = Variables.GetVariableString(id);
        // A cell with no string ("<<ERROR>>") is shown as its number, which inserts no codes and
        // asks for no second pass.
        if (inserted == "<<ERROR>>") {
            inserted = numberText(Variables.GetVariable(id));
        } else {
            secondPass = true;
        }
    }
    tail.replaceFront(close + 1, inserted);
    return secondPass;
}

// Expands the code at the front of the tail. True when it asks for a
// second pass.
bool expandCode(int32_t code, TextTail& tail, const ExpansionContext& context) {
    switch (code) {
        case 1:
            // "\\" is two bytes, while a lone backslash (code 2) is one; both become the same
            // token.
            tail.replaceFront(2, token(1));
            return false;
        case 2:
            tail.replaceFront(1, token(1));
            return false;
        case 100:
            // A carriage return is removed.
            tail.replaceFront(1, {});
            return false;
        case 123:
        case 124:
        case 125:
            // "<L>", "<C>" and "<R>" are three bytes each and become kinds 19, 20 and 21.
            tail.replaceFront(3, token(static_cast<uint8_t>(code - 123 + 19)));
            return false;
        case 50:
        case 51:
        case 52:
            return expandDatabaseCode(code, tail);
        default:
            break;
    }
    const CodeWord* word = wordOfCode(code);
    if (!word) return false;
    const size_t wordLength = word->word.size() + 1;
    if (!word->takesNumber) {
        tail.replaceFront(wordLength, plainCodeToken(code));
        return false;
    }
    const int32_t n = tail.leadingInteger(wordLength);
    // The closing bracket is looked for from the start of the tail, and the number is read just
    // after the word.
    const size_t close = tail.find(']', 0);
    size_t span = close + 1;
    if (close == std::string::npos) {
        // Without its bracket the code is taken to be the backslash and its
        // first letter; the number is still read after the "[".
        reportWithLocation(word->missingBracketKey);
        span = 2;
    }
    tail.replaceFront(span, codeWithNumber(code, n, context));
    return false;
}

}  // namespace

int32_t PreparedCharBytes(const std::string& text, size_t position) {
    // Past the end there is no character, so the result is 0.
    if (position >= text.size()) return 0;
    if (text[position] == '\x01') {
        if (position + 1 >= text.size()) return 1;
        const uint8_t length = static_cast<uint8_t>(text[position + 1]);
        // A length byte of 0x80 or more is not taken as a token, and the 0x01 counts as one byte;
        // otherwise the token runs length + 1 bytes, cut at the end of the text.
        if (length >= 0x80) return 1;
        return static_cast<int32_t>(std::min<size_t>(size_t{length} + 1, text.size() - position));
    }
    return Txt_GetCharBytes(text.c_str() + position, kCodePageUtf8);
}

std::vector<TextCode> ScanTextCodes(const std::string& text, bool valueCodesOnly) {
    // The codes come out in ascending position, which ExpandTextCodes relies on when it walks them
    // backwards.
    std::vector<TextCode> codes;
    codes.reserve(16);
    const size_t n = text.size();
    size_t p = 0;
    while (p < n) {
        const unsigned char b = static_cast<unsigned char>(text[p]);
        if (b == '\r') {
            if (!valueCodesOnly) codes.push_back({100, p});
            ++p;
        } else if (b == '<') {
            // An "<" that does not start "<L>", "<C>" or "<R>" is an ordinary byte.
            const char middle = p + 2 < n ? text[p + 1] : 0;
            if (p + 2 < n && text[p + 2] == '>' && (middle == 'L' || middle == 'C' || middle == 'R')) {
                if (!valueCodesOnly) codes.push_back({middle == 'L' ? 123 : middle == 'C' ? 124 : 125, p});
                p += 3;
            } else {
                ++p;
            }
        } else if (b == '\\') {
            const unsigned char next = p + 1 < n ? static_cast<unsigned char>(text[p + 1]) : 0;
            if (next == '\\') {
                // Skipped in any case, so that "\\v[1]" holds no value code.
                if (!valueCodesOnly) codes.push_back({1, p});
                p += 2;
            } else if (isCodeInitial(next)) {
                const int32_t code = matchCodeWord(text, p);
                if (code != 0 && (isValueCode(code) || !valueCodesOnly)) codes.push_back({code, p});
                // Only the backslash is passed, so the word is scanned again as ordinary text. A
                // backslash before an initial that forms no word records nothing and stays as it
                // is.
                ++p;
            } else {
                if (!valueCodesOnly) codes.push_back({2, p});
                ++p;
            }
        } else if (b >= 0x20 && b < 0x80) {
            ++p;
        } else {
            // A token is stepped over whole; a damaged one never moves the walk back.
            const int32_t length = PreparedCharBytes(text, p);
            p += length < 1 ? 1 : static_cast<size_t>(length);
        }
    }
    return codes;
}

std::string ExpandTextCodes(int32_t eventId, int32_t commonEventId, int32_t mapId, bool valueCodesOnly,
                            bool wrap, const std::string* prefix, const std::string* suffix, bool atLine,
                            std::string text) {
    if (atLine && !text.empty() && text[0] == '@') {
        const size_t lineFeed = text.find('\n');
        if (lineFeed == std::string::npos) {
            text.clear();
        } else {
            // lineLength counts the bytes between "@" and the line feed: "@12\nHi" gives 2, stores
            // 12 in variable 9000000 and leaves "Hi". Text with no line feed is emptied and the
            // variable is left alone.
            const size_t lineLength = lineFeed - 1;
            int32_t value = 0;
            if (lineLength <= 9) {
                value = LeadingInteger(std::string_view(text).substr(1, lineLength));
            } else {
                ReportError(true, LocalizedText("＠後に数字だけでなく、文字が入っている可能性があります"), "",
                            "");
            }
            Variables.SetVariable(9000000, value);
            text.erase(0, lineFeed + 1);
        }
    }
    if (wrap) {
        // The prefix and suffix are added before the scan, so codes in them are expanded too.
        if (prefix) text.insert(0, *prefix);
        if (suffix) text += *suffix;
    }
    const ExpansionContext context{eventId, commonEventId, mapId};
    TextTail tail;
    int32_t passes = 1;
    // At most two passes: passes can only grow to 2, and a second pass that asks again changes
    // nothing.
    for (int32_t pass = 0; pass < passes; ++pass) {
        const std::vector<TextCode> codes = ScanTextCodes(text, valueCodesOnly);
        // With no codes the text is left untouched for this pass.
        if (codes.empty()) continue;
        tail.clear();
        size_t end = text.size();
        bool secondPass = false;
        bool tooLong = false;
        for (size_t k = codes.size(); k-- > 0;) {
            const size_t p = codes[k].position;
            // The bytes from this code to the previous code's position go onto the front of the
            // tail, so each code is expanded at the tail's front and earlier positions stay valid.
            tail.prepend(text.data() + p, end - p);
            end = p;
            if (expandCode(codes[k].code, tail, context)) secondPass = true;
            // Inserted texts can each be as long as a string may be: past
            // that length the text can be stored nowhere, so expanding stops
            // and the store that follows refuses it.
            if (static_cast<int64_t>(tail.size()) > CeilingInForce(LowerableCeiling::StringBytes)) {
                tooLong = true;
                break;
            }
        }
        // After a stop the bytes before the last code reached stay unexpanded, joined to the
        // expanded tail.
        text.resize(end);
        tail.appendTo(text);
        if (tooLong) break;
        // The second pass scans the expanded text again, so codes within inserted database texts
        // are expanded; tokens from the first pass are stepped over whole.
        if (secondPass) passes = 2;
    }
    return text;
}

std::string ExpandTextCodes(int32_t eventId, int32_t commonEventId, int32_t mapId, bool valueCodesOnly,
                            std::string text) {
    // No prefix or suffix and no "@" line.
    return ExpandTextCodes(eventId, commonEventId, mapId, valueCodesOnly, false, nullptr, nullptr, false,
                           std::move(text));
}
