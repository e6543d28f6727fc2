/*
 * Executes the variable operation. Slot 4 holds the flags: the assignment (bits 8–11), the
 * calculation joining two operands (bits 12–15), literal and indirect bits, real arithmetic,
 * six-digit clamping, and a range of consecutive targets. A command carrying a compiled block goes
 * to RunCompiledVariableOperation, which uses wrapping 32-bit arithmetic on precompiled cells.
 * Otherwise each target is resolved in turn: numeric targets get clamped arithmetic, and a lone
 * string target goes through assignText.
 */
#include "commands/cmd_variable_operation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/game_random.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "interpreter/command_args.h"
#include "interpreter/compiled_cells.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "interpreter/wrap_arithmetic.h"
#include "map/game_map.h"
#include "texts/localized_text.h"
#include "variables/variable_ids.h"

namespace {

// IDs at or above this are variable call IDs; values below are literals.
constexpr int32_t kLiteralLimit = 1000000;
// A slot 1 equal to this selects a variable-database cell built from slots 5–7.
constexpr int32_t kVariableDbTarget = 1100000000;
// Ten decimals, as the engine's angle arithmetic has always used.
constexpr double kPi = 3.1415926535;
// A string read returning this text counts as empty.
const char* const kErrorText = "<<ERROR>>";

enum Flags : int32_t {
    kClampSixDigits = 1 << 0,
    kRealNumbers = 1 << 1,
    kOperand1Literal = 1 << 2,
    kOperand2Literal = 1 << 3,
    kIndirectTarget = 1 << 4,
    kIndirectOperand1 = 1 << 5,
    kIndirectOperand2 = 1 << 6,
    // With this bit, slot 5 counts the extra targets after the first.
    kRange = 1 << 16,
};

enum Assignment : int32_t {
    kAssign = 0,
    kAdd = 1,
    kSubtract = 2,
    kMultiply = 3,
    kDivide = 4,
    kRemainder = 5,
    kLowerBound = 6,
    kUpperBound = 7,
    kAbsolute = 8,
    kAngle = 9,
    kSine = 10,
    kCosine = 11,
};

// Keeps the low 32 bits: 0x100000005 becomes 5.
int32_t wrap64(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// atoi: leading blanks, a sign and digits; 0 without digits. Long digit runs
// saturate instead of overflowing.
int32_t leadingInteger(const std::string& text) {
    // For example, "  -42x" gives -42. Digits stop growing at 2147483648, so a long negative run
    // gives INT32_MIN and a long positive one clamps to INT32_MAX.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
    v = negative ? -v : v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t angleOf(int32_t a, int32_t b) {
    // The result is in tenths of a degree. For a=1, b=0 it is 0; for a=0, b=1 t is -900, giving
    // 900; for a=-1, b=0 it is 1800.
    const int32_t t =
        static_cast<int32_t>(std::atan2(static_cast<double>(b), static_cast<double>(a)) / -kPi * 1800.0);
    return (3600 - t) % 3600;
}

int32_t sineOf(double v) {
    // Takes tenths of a degree and returns 1000 times the sine, truncated: 900 gives 1000.
    return static_cast<int32_t>(std::sin(v * kPi / 1800.0) * 1000.0);
}

int32_t cosineOf(double v) {
    return static_cast<int32_t>(std::cos(v * kPi / 1800.0) * 1000.0);
}

// min(a, b) + a random number below |a - b| + 1, the difference in 32 bits.
int32_t randomBetween(int32_t a, int32_t b) {
    // For example, a=3, b=7 gives span 5 and a result from 3 to 7. If the span wraps to 0, the
    // draw is used unreduced.
    const uint32_t span = static_cast<uint32_t>(WrapAbs(WrapSub(a, b))) + 1u;
    const uint32_t r = GameRandom(0, 0);
    return WrapAdd(std::min(a, b), static_cast<int32_t>(span == 0 ? r : r % span));
}

// A real number truncated into the two-billion range.
int32_t truncateReal(double v) {
    // NaN gives 0. The clamp keeps the int64 cast defined before the two-billion clamp.
    if (std::isnan(v)) return 0;
    return ClampToTwoBillion(static_cast<int64_t>(std::clamp(v, -4.0e18, 4.0e18)));
}

struct Operands {
    int32_t a = 0;
    int32_t b = 0;
};

// A zero divisor is rewritten to 1 inside o itself, so a later angle assignment sees b as 1. For
// example, 7 divided by 0 gives 7.
int32_t integerCalculation(int32_t calculation, Operands& o) {
    switch (calculation) {
        case 0:
            return ClampToTwoBillion(int64_t{o.a} + o.b);
        case 1:
            return ClampToTwoBillion(int64_t{o.a} - o.b);
        case 2:
            return ClampToTwoBillion(int64_t{o.a} * o.b);
        case 3:
            if (o.b == 0) o.b = 1;
            return WrapDiv(o.a, o.b);
        case 4:
            if (o.b == 0) o.b = 1;
            return WrapRem(o.a, o.b);
        case 5:
            return o.a & o.b;
        case 6:
            return randomBetween(o.a, o.b);
        default:
            return 0;
    }
}

// Division stays real: 7/2 gives 3.5, and adding it to a target of 1 truncates to 4.
// Multiplication returns the bound when the integer product would clamp.
double realCalculation(int32_t calculation, Operands& o) {
    switch (calculation) {
        case 0:
            return static_cast<double>(o.a) + o.b;
        case 1:
            return static_cast<double>(o.a) - o.b;
        case 2: {
            const int32_t bound = ClampToTwoBillion(int64_t{o.a} * o.b);
            if (bound == 2000000000 || bound == -2000000000) return bound;
            return static_cast<double>(o.a) * o.b;
        }
        case 3:
            if (o.b == 0) o.b = 1;
            return static_cast<double>(o.a) / o.b;
        case 4:
            if (o.b == 0) o.b = 1;
            // Remainder and bitwise AND stay integer operations even on the real path.
            return WrapRem(o.a, o.b);
        case 5:
            return o.a & o.b;
        default:
            return 0.0;
    }
}

// Division and remainder by 0 use 1. Absolute ignores the current value, and angle reads the
// operands instead of v. The default is reached only by cosine, because codes 12 and above are
// skipped before this is called.
int32_t integerAssignment(int32_t assignment, int32_t c, int32_t v, const Operands& o) {
    switch (assignment) {
        case kAssign:
            return v;
        case kAdd:
            return ClampToTwoBillion(int64_t{c} + v);
        case kSubtract:
            return ClampToTwoBillion(int64_t{c} - v);
        case kMultiply:
            return ClampToTwoBillion(int64_t{c} * v);
        case kDivide:
            return WrapDiv(c, v == 0 ? 1 : v);
        case kRemainder:
            return WrapRem(c, v == 0 ? 1 : v);
        case kLowerBound:
            return std::max(c, v);
        case kUpperBound:
            return std::min(c, v);
        case kAbsolute:
            return WrapAbs(v);
        case kAngle:
            return angleOf(o.a, o.b);
        case kSine:
            return sineOf(v);
        default:
            return cosineOf(v);
    }
}

int32_t realAssignment(int32_t assignment, int32_t c, double v, const Operands& o) {
    switch (assignment) {
        case kAssign:
            return truncateReal(v);
        case kAdd:
            return truncateReal(c + v);
        case kSubtract:
            return truncateReal(c - v);
        case kMultiply: {
            // The integer part checks the bound first; only an unbounded product is computed in
            // reals.
            const int64_t whole = static_cast<int64_t>(std::clamp(v, -4.0e9, 4.0e9));
            const int32_t bound = ClampToTwoBillion(int64_t{c} * whole);
            if (bound == 2000000000 || bound == -2000000000) return bound;
            return truncateReal(c * v);
        }
        case kDivide:
            return truncateReal(c / (v == 0.0 ? 1.0 : v));
        case kRemainder: {
            // The divisor is clamped to 32 bits and truncated, so 2.7 divides by 2.
            const int32_t divisor = static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
            return WrapRem(c, divisor == 0 ? 1 : divisor);
        }
        case kLowerBound:
            // The current value stays unless v is strictly greater; upper bound mirrors this.
            return v > c ? truncateReal(v) : c;
        case kUpperBound:
            return v < c ? truncateReal(v) : c;
        case kAbsolute:
            return truncateReal(std::fabs(v));
        case kAngle:
            return angleOf(o.a, o.b);
        case kSine:
            return sineOf(v);
        default:
            return cosineOf(v);
    }
}

void reportIndirectError(const char* message, int32_t value) {
    ReportError(true, FormatText(LocalizedText(message), value), ErrorLocationText(), "");
}

// A value ID combined from a variable call ID or a literal.
int32_t readPart(Game_EventInterpreter& in, int32_t part) {
    // A part below a million is used as a literal; a larger one is read.
    return part >= kLiteralLimit ? in.ReadVariable(part) : part;
}

// The cell of the variable database named by positions 5 to 7.
int32_t databaseCellId(int32_t type, int32_t data, int32_t field) {
    // For example, type 2, data 3, field 4 give 1102000304; wrap64 keeps a larger sum within 32
    // bits.
    return wrap64(int64_t{kVariableDbTarget} + int64_t{type} * 1000000 + int64_t{data} * 100 + field);
}

int32_t targetId(Game_EventInterpreter& in, const EventCommand& c, int32_t i, bool classification) {
    // Without a database target, range target i is slot 1 plus i.
    if (CommandInt(c, 1) != kVariableDbTarget) return WrapAdd(CommandInt(c, 1), i);
    int32_t type, data, field;
    // Each target is built twice, once to classify it and once as the target; the two calls read
    // slots 5–7 in different orders.
    if (classification) {
        data = readPart(in, CommandInt(c, 6));
        field = readPart(in, CommandInt(c, 7));
        type = readPart(in, CommandInt(c, 5));
    } else {
        type = readPart(in, CommandInt(c, 5));
        data = readPart(in, CommandInt(c, 6));
        field = readPart(in, CommandInt(c, 7));
    }
    return databaseCellId(type, data, field);
}

int32_t readOperand(Game_EventInterpreter& in, int32_t id) {
    // A numeric variable is read as is; a string variable is parsed by leadingInteger.
    if (IsNumericVariableId(in.AbsoluteVariableId(id))) return in.ReadVariable(id);
    return leadingInteger(in.ReadVariableString(id));
}

// Operand 1 or 2: the literal, or the value read.
int32_t readOperandOf(Game_EventInterpreter& in, const EventCommand& c, int32_t number) {
    const int32_t stored = CommandInt(c, 1 + static_cast<size_t>(number));
    const bool literal = CommandInt(c, 4) & (number == 1 ? kOperand1Literal : kOperand2Literal);
    return literal ? stored : readOperand(in, stored);
}

// With its indirect flag an operand's value is read once more as an ID.
// False after the report of an indirect ID below a million.
bool readIndirectOperand(Game_EventInterpreter& in, const EventCommand& c, int32_t number, int32_t& value) {
    if (!(CommandInt(c, 4) & (number == 1 ? kIndirectOperand1 : kIndirectOperand2))) return true;
    if (value < kLiteralLimit) {
        reportIndirectError(number == 1
                                ? "変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > %d"
                                : "変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > %d",
                            value);
        return false;
    }
    value = readOperand(in, value);
    return true;
}

// The string path: the operand texts joined, expanded, and stored or appended.
void assignText(Game_EventInterpreter& in, const EventCommand& c, int32_t target) {
    // Only kAdd appends to the target's text; every other assignment replaces it.
    const int32_t flags = CommandInt(c, 4);
    const int32_t assignment = (flags >> 8) & 0x0F;
    const int32_t calculation = (flags >> 12) & 0x0F;
    if (flags & kIndirectTarget) target = in.ReadVariable(CommandInt(c, 1));
    const std::string head = assignment == kAdd ? in.ReadVariableString(target) : std::string();
    int32_t operand1 = CommandInt(c, 2);
    int32_t operand2 = CommandInt(c, 3);
    if (flags & kIndirectOperand1) operand1 = in.ReadVariable(operand1);
    if (flags & kIndirectOperand2) operand2 = in.ReadVariable(operand2);
    std::string text;
    // An operand 1 of 0 contributes no text.
    if (operand1 != 0) {
        if (IsNumericVariableId(in.AbsoluteVariableId(operand1)) || (flags & kOperand1Literal)) {
            ReportError(
                true,
                LocalizedText("エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました"),
                LocalizedText("格納したい場合は、「右辺の左」にだけ、数値を格納して下さい"),
                ErrorLocationText());
            // Nothing is written after the report.
            return;
        }
        text = in.ReadVariableString(operand1);
        if (text == kErrorText) text.clear();
    }
    // The second operand's text joins only with calculation 0.
    if (calculation == 0 && operand2 != 0) {
        const std::string second = in.ReadVariableString(operand2);
        if (second != kErrorText) text += second;
    }
    text = ExpandTextCodes(in.eventId, in.commonId, in.mapId, false, false, nullptr, nullptr, false,
                           std::move(text));
    in.WriteVariableString(target, head + text);
}

}  // namespace

// For example, 3000000000 becomes 2000000000.
int32_t ClampToTwoBillion(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, -2000000000, 2000000000));
}

// A nonzero option clamps 1234567 to 999999.
int32_t ClampToSixDigits(uint8_t option, int32_t value) {
    return option ? std::clamp(value, -999999, 999999) : value;
}

// Cells are refreshed before reading. Form 1 combines x and y; form 2 uses x alone. Arithmetic
// wraps instead of clamping.
void RunCompiledVariableOperation(Game_EventInterpreter& in, EventCommand& c) {
    RefreshCompiledCells(c, in.commonId);
    const int32_t form = c.block[0];
    const int32_t assignment = c.block[1];
    const int32_t calculation = c.block[2];
    const int32_t x = ReadCompiledCell(in, c, 1);
    const int32_t y = ReadCompiledCell(in, c, 2);
    int32_t v = x;
    if (form == 1) {
        switch (calculation) {
            case 0:
                v = WrapAdd(x, y);
                break;
            case 1:
                v = WrapSub(x, y);
                break;
            case 2:
                v = WrapMul(x, y);
                break;
            case 3:
                // Dividing by 0 keeps x; a remainder by 0 gives 0.
                v = y == 0 ? x : WrapDiv(x, y);
                break;
            case 4:
                v = y == 0 ? 0 : WrapRem(x, y);
                break;
            case 5:
                v = x & y;
                break;
            case 6:
                v = randomBetween(x, y);
                break;
            default:
                v = 0;
                break;
        }
    }
    const int32_t t = ReadCompiledCell(in, c, 0);
    int32_t result;
    switch (assignment) {
        case kAssign:
            result = v;
            break;
        case kAdd:
            result = WrapAdd(t, v);
            break;
        case kSubtract:
            result = WrapSub(t, v);
            break;
        case kMultiply:
            result = WrapMul(t, v);
            break;
        case kDivide:
            // Dividing the target by 0 writes nothing.
            if (v == 0) return;
            result = WrapDiv(t, v);
            break;
        case kRemainder:
            result = v == 0 ? 0 : WrapRem(t, v);
            break;
        case kLowerBound:
            result = std::max(t, v);
            break;
        case kUpperBound:
            result = std::min(t, v);
            break;
        case kAbsolute:
            result = WrapAbs(v);
            break;
        case kAngle:
            // Form 2 gives 0 for positive x and 1800 for negative x.
            result = form == 1 ? angleOf(x, y) : angleOf(x, 0);
            break;
        case kSine:
            result = sineOf(v);
            break;
        case kCosine:
            result = cosineOf(v);
            break;
        default:
            return;
    }
    WriteCompiledCell(in, c, 0, result);
}

bool CmdVariableOperation(Game_EventInterpreter& in, const EventCommand& c) {
    // The compiled path needs form 1 or 2, at least three block entries and three resolved cells.
    // The command must also be the interpreter's current one, whose non-const pointer is refreshed
    // and written.
    if (!c.block.empty() && (c.block[0] == 1 || c.block[0] == 2) && c.block.size() >= 3 &&
        c.resolved.size() >= 3 && in.currentCommand == &c) {
        RunCompiledVariableOperation(in, *in.currentCommand);
        return true;
    }
    const int32_t flags = CommandInt(c, 4);
    const uint8_t sixDigits = (flags & kClampSixDigits) ? 1 : 0;
    const int32_t assignment = (flags >> 8) & 0x0F;
    const int32_t calculation = (flags >> 12) & 0x0F;
    // A negative count counts as 0. Count 3 runs four targets, slot 1 plus 0 to 3.
    const int32_t count = (flags & kRange) ? std::max(CommandInt(c, 5), 0) : 0;
    // Too large a count reports and runs no target.
    if (count >= kMaxRangeTargets) {
        ReportError(true,
                    FormatText(LocalizedText("変数操作エラー：範囲指定の数が多すぎます > %d（上限 %d）"),
                               count, kMaxRangeTargets - 1),
                    ErrorLocationText(), "");
        return true;
    }
    // Every target of a range is a step of the frame's budget, so a long
    // range in a loop meets the budget as the loop's own steps would.
    InterpreterStepCounter += count;
    for (int32_t i = 0; i <= count; ++i) {
        int32_t id = targetId(in, c, i, true);
        // This read only decides whether the target is numeric.
        if ((flags & kIndirectTarget) && id >= kLiteralLimit) id = in.ReadVariable(id);
        if (!IsNumericVariableId(in.AbsoluteVariableId(id))) {
            // Inside a range, string targets are skipped. A single string target goes to
            // assignText, which ends the command.
            if (count > 0) continue;
            assignText(in, c, id);
            return true;
        }
        int32_t target = targetId(in, c, i, false);
        int32_t current = in.ReadVariable(target);
        Operands o;
        // Both operands are read before either is read again.
        o.a = readOperandOf(in, c, 1);
        o.b = readOperandOf(in, c, 2);
        // A failed indirect read ends the whole command, including the remaining range targets.
        if (!readIndirectOperand(in, c, 1, o.a) || !readIndirectOperand(in, c, 2, o.b)) return true;
        if (flags & kIndirectTarget) {
            // With the indirect flag, the target's own value is the ID to write. For example, a
            // target holding 1000005 redirects the write to ID 1000005.
            if (current < kLiteralLimit) {
                reportIndirectError("変数操作エラーD：999999以下の場所に格納しようとしました > %d", current);
                return true;
            }
            target = current;
            current = in.ReadVariable(target);
        }
        CurrentMap.RefreshRequest = 1;
        // The calculation comes first, so a random operand is drawn even
        // when the assignment writes nothing.
        const bool real = (flags & kRealNumbers) != 0;
        const double realValue = real ? realCalculation(calculation, o) : 0.0;
        const int32_t integerValue = real ? 0 : integerCalculation(calculation, o);
        // Codes 12–15 write nothing and move on to the next target.
        if (assignment >= 12) continue;
        const int32_t result = real ? realAssignment(assignment, current, realValue, o)
                                    : integerAssignment(assignment, current, integerValue, o);
        // Angle results bypass the six-digit clamp.
        in.WriteVariable(target, assignment == kAngle ? result : ClampToSixDigits(sixDigits, result));
    }
    return true;
}
