// The variable operation command: every calculation and assignment, the
// clamps, real numbers, ranges, indirect forms, string targets, and where
// the compiled forms differ from the plain one.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/game_random.h"
#include "commands/cmd_variable_operation.h"
#include "support/script_game_fixture.h"
#include "texts/localized_text.h"
#include "variables/database.h"

namespace {

// Bits of the flags word that SetVar's sixth value carries; kLiteral1 never reaches the command,
// since a case that holds it runs its plain form with no flags at all.
constexpr int32_t kReal = 1 << 1;
constexpr int32_t kSixDigits = 1 << 0;
constexpr int32_t kLiteral1 = 1 << 2;
constexpr int32_t kIndirectTarget = 1 << 4;
constexpr int32_t kIndirectOperand1 = 1 << 5;
constexpr int32_t kRange = 1 << 16;

// One calculation and one assignment on variable 1, which holds current beforehand; the same
// inputs can end differently in the two forms, e.g. 1500000000 + 1000000000 = 2500000000 clamps to
// 2000000000 in the plain form but wraps to 2500000000 - 4294967296 = -1794967296 in the compiled
// one.
struct OperationCase {
    const char* name;
    int32_t current;
    int32_t a;
    int32_t b;
    int32_t assign;
    int32_t calc;
    int32_t flags;
    int32_t plain;     // the general form's result
    int32_t compiled;  // the compiled form's result
};

// Operands a and b are literals (below 1,000,000) or variables 10 and 11.
const OperationCase kCases[] = {
    {"add clamps or wraps", 0, 1500000000, 1000000000, 0, 0, 0, 2000000000, -1794967296},
    {"subtract clamps or wraps", 0, -1500000000, 1000000000, 0, 1, 0, -2000000000, 1794967296},
    {"multiply clamps or wraps", 0, 100000, 100000, 0, 2, 0, 2000000000, 1410065408},
    {"divide truncates", 0, -7, 2, 0, 3, 0, -3, -3},
    {"divide by zero gives a", 0, 7, 0, 0, 3, 0, 7, 7},
    {"INT_MIN / -1 wraps", 0, INT_MIN, -1, 0, 3, 0, INT_MIN, INT_MIN},
    {"remainder has the sign of a", 0, -7, 3, 0, 4, 0, -1, -1},
    {"remainder by zero is 0", 5, 7, 0, 0, 4, 0, 0, 0},
    {"INT_MIN % -1 is 0", 5, INT_MIN, -1, 0, 4, 0, 0, 0},
    {"and", 0, 12, 10, 0, 5, 0, 8, 8},
    {"add assignment clamps or wraps", 1999999999, 5, 0, 1, 0, 0, 2000000000, 2000000004},
    {"subtract assignment", 10, 3, 0, 2, 0, 0, 7, 7},
    {"multiply assignment clamps or wraps", 3, 1000000000 - 1, 0, 3, 0, kLiteral1, 2000000000, -1294967299},
    {"divide assignment by zero keeps the target", 9, 0, 0, 4, 0, 0, 9, 9},
    {"INT_MIN /= -1 wraps", INT_MIN, -1, 0, 4, 0, 0, INT_MIN, INT_MIN},
    {"remainder assignment by zero gives 0", 9, 0, 0, 5, 0, 0, 0, 0},
    {"lower bound", 3, 8, 0, 6, 0, 0, 8, 8},
    {"upper bound", 3, 8, 0, 7, 0, 0, 3, 3},
    {"absolute value", 3, -8, 0, 8, 0, 0, 8, 8},
    {"absolute value of INT_MIN", 3, INT_MIN, 0, 8, 0, 0, 2000000000, INT_MIN},
    {"angle of (1, 0)", 3, 1, 0, 9, 5, 0, 0, 0},
    {"angle of (0, 1)", 3, 0, 1, 9, 5, 0, 900, 900},
    {"angle of (-1, 0)", 3, -1, 0, 9, 5, 0, 1800, 1800},
    {"angle of (0, -1)", 3, 0, -1, 9, 5, 0, 2700, 2700},
    {"angle of (1, 1)", 3, 1, 1, 9, 5, 0, 450, 450},
    {"angle of (0, 0)", 3, 0, 0, 9, 5, 0, 0, 0},
    {"sine of 900", 3, 900, 0, 10, 0, 0, 1000, 1000},
    {"sine of 300", 3, 300, 0, 10, 0, 0, 499, 499},
    {"cosine of 300", 3, 300, 0, 11, 0, 0, 866, 866},
    {"cosine of 900", 3, 900, 0, 11, 0, 0, 0, 0},
    {"assignments 12 to 15 write nothing", 3, 8, 0, 12, 0, 0, 3, 3},
};

// Stores a value of magnitude a million or more, INT_MIN included, in the given variable and
// returns that variable's ID; a smaller value is returned as it stands, to be used as a literal.
int32_t operand(int32_t value, int32_t variable) {
    // Values at or above a million cannot be literals: they go through a variable.
    if (value >= 1000000 || value <= -1000000) {
        Variables.SetVariable(Var(variable), value);
        return Var(variable);
    }
    return value;
}

}  // namespace

// Each test starts a game holding one empty called common event, so that RunLines and RunCompiled
// have an interpreter to run in.
class VariableOperation : public ScriptGame {
  protected:
    void SetUp() override { Start({CalledCommonEvent({})}); }
};

TEST_F(VariableOperation, EveryOperatorInThePlainAndTheCompiledForm) {
    // Variable 1 is reset before each form runs, so the compiled run never starts from the plain
    // run's result.
    for (const OperationCase& c : kCases) {
        SCOPED_TRACE(c.name);
        SetV(1, c.current);
        const int32_t a = operand(c.a, 10);
        const int32_t b = operand(c.b, 11);
        // A case marked kLiteral1 runs with no flags; every other case passes its flags on
        // unchanged.
        RunLines({SetVar(Var(1), a, b, c.assign, c.calc, c.flags & kLiteral1 ? 0 : c.flags)});
        EXPECT_EQ(V(1), c.plain);

        SetV(1, c.current);
        // The compiled form is given no flags; operand is called again here, which rewrites the
        // same values to variables 10 and 11.
        RunCompiled({SetVar(Var(1), operand(c.a, 10), operand(c.b, 11), c.assign, c.calc)});
        EXPECT_EQ(V(1), c.compiled);
    }
}

TEST_F(VariableOperation, RealNumbers) {
    struct Case {
        int32_t current, a, b, assign, calc, result;
    };
    // With kReal, calculation 3 divides a by b as a real number, and the assignment applies that
    // quotient before the result is truncated: 3 × (7 ÷ 2) = 10.5 gives 10.
    const Case cases[] = {
        {3, 7, 2, 3, 3, 10},   // 3 × 3.5
        {10, 1, 4, 4, 3, 40},  // 10 ÷ 0.25
        {0, 100000, 100000, 0, 2, 2000000000},
        {5, 10, 5, 0, 6, 0},  // random gives 0
        {7, 7, 2, 5, 3, 1},   // 7 mod trunc(3.5)
        {1, 1, 3, 6, 3, 1},   // lower bound with 0.33: keeps 1
        {0, -7, 2, 8, 3, 3},  // abs(-3.5)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        SetV(1, c.current);
        RunLines({SetVar(Var(1), c.a, c.b, c.assign, c.calc, kReal)});
        EXPECT_EQ(V(1), c.result);
    }
}

TEST_F(VariableOperation, SixDigitClampAndRandomRange) {
    // 234567 + 999999 = 1234566, which the six-digit flag clamps to 999999; the second line clamps
    // -5000000 to -999999.
    RunLines({SetVar(Var(1), 1234567 - 1000000, 1000000 - 1, 0, 0, kSixDigits)});
    EXPECT_EQ(V(1), 999999);
    SetV(2, -5000000);
    RunLines({SetVar(Var(1), Var(2), 0, 0, 0, kSixDigits)});
    EXPECT_EQ(V(1), -999999);
    // Calculation 6 draws between a and b inclusive; fifty draws of 10 and 5 all have to land in 5
    // to 10.
    for (int k = 0; k < 50; ++k) {
        RunLines({SetVar(Var(1), 10, 5, 0, 6)});
        EXPECT_GE(V(1), 5);
        EXPECT_LE(V(1), 10);
    }
}

// The calculation runs before the assignment is looked at: a random number
// is drawn even by an assignment that writes nothing.
TEST_F(VariableOperation, AssignmentsThatWriteNothingStillDrawTheirRandomNumber) {
    const int32_t kRandom = 6;
    // Reseeding with the same value replays the draws: assignment 12 leaves variable 1 at -1, yet
    // variable 2 still gets the second draw, which it could not do unless the first line had drawn
    // as well.
    GameRandom(2, 12345);
    RunLines({SetVar(Var(1), 0, 999999, 0, kRandom), SetVar(Var(2), 0, 999999, 0, kRandom)});
    const int32_t second = V(2);
    GameRandom(2, 12345);
    SetV(1, -1);
    RunLines({SetVar(Var(1), 0, 999999, 12, kRandom), SetVar(Var(2), 0, 999999, 0, kRandom)});
    EXPECT_EQ(V(1), -1);
    EXPECT_EQ(V(2), second);
}

// Both operands are read before either is read again through its
// indirect flag: with random-number IDs this decides which draw is whose.
TEST_F(VariableOperation, OperandsAreReadBeforeTheirIndirectReads) {
    // The value of operand b is drawn first (first % 1000); the second draw (second % 100) comes
    // from the ID that operand a reaches through variable 5 by its indirect flag, and the add puts
    // the two together.
    const int32_t kRandomBelow100 = 8000099, kRandomBelow1000 = 8000999;
    GameRandom(2, 777);
    const uint32_t first = GameRandom(0, 0);
    const uint32_t second = GameRandom(0, 0);
    SetV(5, kRandomBelow100);
    GameRandom(2, 777);
    RunLines({SetVar(Var(1), Var(5), kRandomBelow1000, 0, 0, kIndirectOperand1)});
    EXPECT_EQ(V(1), static_cast<int32_t>(first % 1000 + second % 100));
}

TEST_F(VariableOperation, RangeSkipsNothingNumericAndEndsWithTheCount) {
    for (int n = 20; n < 26; ++n)
        SetV(n, 1);
    // The range flag takes its last value, 3, as the offset of the last target from variable 20,
    // so variables 20 to 23 each go from 1 to 6 by an added 5, and variable 24 keeps 1.
    RunLines({Line(121, {Var(20), 5, 0, (1 << 8) | kRange, 3})});
    EXPECT_EQ(V(20), 6);
    EXPECT_EQ(V(23), 6);
    EXPECT_EQ(V(24), 1);
}

TEST_F(VariableOperation, IndirectTargetsAndOperands) {
    // Variable 30 holds the ID of variable 31, so the indirect write lands in 31.
    SetV(30, Var(31));
    RunLines({SetVar(Var(30), 77, 0, 0, 0, kIndirectTarget)});
    EXPECT_EQ(V(31), 77);

    // 500 is no variable ID: no variable changes, and the report names 500.
    SetV(30, 500);
    SetV(31, 1);
    RunLines({SetVar(Var(30), 77, 0, 0, 0, kIndirectTarget)});
    EXPECT_EQ(V(31), 1);
    EXPECT_EQ(V(30), 500);
    EXPECT_NE(ErrorLog().find("500"), std::string::npos);

    SetV(32, Var(33));
    SetV(33, 9);
    RunLines({SetVar(Var(1), Var(32), 0, 0, 0, kIndirectOperand1)});
    EXPECT_EQ(V(1), 9);
}

TEST_F(VariableOperation, StringTargets) {
    Variables.SetVariableString(StrVar(1), nullptr, "abc");
    Variables.SetVariableString(StrVar(2), nullptr, "def");
    // Assignment 1 appends a string operand; the next line joins two string operands by
    // calculation 0, and a literal 0 leaves the string empty.
    RunLines({SetVar(StrVar(1), StrVar(2), 0, 1)});
    EXPECT_EQ(S(1), "abcdef");
    RunLines({SetVar(StrVar(1), StrVar(2), StrVar(2), 0, 0)});
    EXPECT_EQ(S(1), "defdef");
    RunLines({SetVar(StrVar(1), 0, 0, 0)});
    EXPECT_EQ(S(1), "");

    // A number for a string target is refused with its report.
    Variables.SetVariableString(StrVar(1), nullptr, "keep");
    RunLines({SetVar(StrVar(1), Var(5), 0, 0)});
    EXPECT_EQ(S(1), "keep");
    EXPECT_NE(ErrorLog().find(LocalizedText("格納したい場合は、「右辺の左」にだけ、数値を格納して下さい")),
              std::string::npos);

    // A string operand of a number target counts its leading digits.
    Variables.SetVariableString(StrVar(3), nullptr, " 42abc");
    // " 42abc" reads as 42, and the literal 1 added to it gives 43.
    RunLines({SetVar(Var(1), StrVar(3), 1)});
    EXPECT_EQ(V(1), 43);
}

TEST_F(VariableOperation, VariableDatabaseCellTarget) {
    // Variable database type 0 ("Flags"), data 2, field 1 (a number).
    RunLines({Line(121, {1100000000, 33, 0, 0, 0, 2, 1})});
    EXPECT_EQ(VariableDb.GetNumber(0, 2, 1), 33);
}

// ClampToTwoBillion saturates at ±2000000000; ClampToSixDigits clamps to ±999999 only when its
// first argument is nonzero, and passes 1234567 through unchanged when it is 0.
TEST(VariableOperationClamps, TwoBillionAndSixDigits) {
    EXPECT_EQ(ClampToTwoBillion(int64_t{3} * 1000000000), 2000000000);
    EXPECT_EQ(ClampToTwoBillion(-int64_t{3} * 1000000000), -2000000000);
    EXPECT_EQ(ClampToTwoBillion(5), 5);
    EXPECT_EQ(ClampToSixDigits(0, 1234567), 1234567);
    EXPECT_EQ(ClampToSixDigits(1, 1234567), 999999);
    EXPECT_EQ(ClampToSixDigits(1, -1234567), -999999);
}
