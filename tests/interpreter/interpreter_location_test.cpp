/*
 * Checks the texts that say where a script runs. ErrorLocationText uses RunningInterpreter when it
 * is set and RunningCommandLocation otherwise. InterpreterCallStackText walks parent links from an
 * interpreter up to the root, in either order. The fixture builds a three-level chain by hand,
 * setting each level's ids, stored line and parent pointer.
 */
#include "interpreter/interpreter_location.h"

#include <gtest/gtest.h>

#include "interpreter/game_event_interpreter.h"
#include "shell/engine_globals.h"
#include "texts/localized_text.h"

namespace {

class ErrorLocationTest : public ::testing::Test {
  protected:
    // Map event 2 (line 6) calls common event 7 (line 4), which calls common event 9 (line 1).
    void buildChain() {
        // A -1 in eventId or commonId leaves that part out: the root prints as "Ev2", and the
        // called levels print as "Common7" and "Common9".
        root.eventId = 2;
        root.commonId = -1;
        root.line = 6;
        root.children.resize(1);
        Game_EventInterpreter& middle = root.children[0];
        middle.parent = &root;
        middle.eventId = -1;
        middle.commonId = 7;
        middle.line = 4;
        middle.children.resize(1);
        Game_EventInterpreter& inner = middle.children[0];
        inner.parent = &middle;
        inner.eventId = -1;
        inner.commonId = 9;
        inner.line = 1;
        innermost = &inner;
    }

    Game_EventInterpreter root;
    Game_EventInterpreter* innermost = nullptr;
};

TEST_F(ErrorLocationTest, NothingRunYet) {
    EXPECT_EQ(ErrorLocationText(), "処理地点:【行 0 】");
}

TEST_F(ErrorLocationTest, FromTheCommandLocation) {
    // A commonId of -1 drops the common-event part of the text.
    RunningCommandLocation = {3, -1, 12};
    EXPECT_EQ(ErrorLocationText(), "処理地点:【マップEv 3 行 12 】");
    RunningCommandLocation = {3, 12, 4};
    EXPECT_EQ(ErrorLocationText(), "処理地点:【マップEv 3 コモンEv 12 行 4 】");
}

TEST_F(ErrorLocationTest, CalledEventNamesItsCallersWithoutLineBreaks) {
    buildChain();
    RunningInterpreter = innermost;
    RunningCommandLocation = {55, 55, 55};  // ignored while an interpreter is named
    // Callers' lines appear one lower than stored: 4 becomes line3 and 6 becomes line5, while the
    // innermost level keeps its 1.
    EXPECT_EQ(ErrorLocationText(), "処理地点:【コモンEv 9 行 1 】       <=[ Common7 line3 <- Ev2  line5 ]");
}

TEST_F(ErrorLocationTest, CallStackBothWays) {
    buildChain();
    EXPECT_EQ(InterpreterCallStackText(innermost, false),
              "Ev2  line5 -> \r\nCommon7 line3 -> \r\nCommon9 line1");
    EXPECT_EQ(InterpreterCallStackText(innermost, true),
              "Common9 line1 <- \r\nCommon7 line3 <- \r\nEv2  line5");
    EXPECT_EQ(InterpreterCallStackText(nullptr, true), "");
}

TEST_F(ErrorLocationTest, EnglishUsesTheEnglishPiecesButKeepsTheChainWords) {
    buildChain();
    RunningInterpreter = innermost;
    // LanguageIndex 1 replaces the Japanese label, but the chain's own words come out unchanged.
    LanguageIndex = 1;
    std::string text = ErrorLocationText();
    EXPECT_EQ(text.find("処理地点"), std::string::npos);
    EXPECT_NE(text.find("Common7 line3 <- Ev2  line5 ]"), std::string::npos);
}

}  // namespace
