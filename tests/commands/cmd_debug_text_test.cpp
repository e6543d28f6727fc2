/*
 * Tests command 106, which appends text to the debug log and edits the value and picture watch
 * lists, and command 107, which clears the log. The fixture runs as a test play with the debug
 * window open, sets the running command location that each log line names, and gives variable 1
 * the value 5 for the \v[1] codes. Log checks read DebugLogText converted to UTF-8.
 */
#include <gtest/gtest.h>

#include "commands/cmd_debug_text.h"
#include "interpreter/game_event_interpreter.h"
#include "platform/text/unicode.h"
#include "screen/pictures/picture_watch.h"
#include "shell/engine_globals.h"
#include "support/codes_fixture.h"
#include "support/event_command_writer.h"
#include "variables/game_variables.h"
#include "variables/variable_ids.h"

namespace {

class DebugText : public CodesTest {
  protected:
    void SetUp() override {
        CodesTest::SetUp();
        TestPlay = 1;
        DebugWindowOpen = 1;
        interpreter.eventId = -1;
        interpreter.commonId = 12;
        interpreter.mapId = 1;
        // The location is event, common and line: {-1, 12, 3} gives the suffix "[Common12/3line]"
        // and {7, -1, 4} gives "[MapEv7/4line]".
        RunningCommandLocation = {-1, 12, 3};
        Variables.SetVariable(2000001, 5);
    }
    void debug(const std::string& text) { CmdDebugText(interpreter, MakeEventCommand({106}, {text})); }
    std::string log() { return Utf16ToUtf8(DebugLogText); }

    Game_EventInterpreter interpreter;
};

TEST_F(DebugText, WatchLists) {
    // ON adds the id in its converted form and writes a "# Start monitoring" line; OFF removes the
    // same converted id.
    debug("ValWatch:ON=1600003");
    EXPECT_EQ(ValWatchList, std::set<int32_t>({15001203}));
    EXPECT_EQ(log(), "# Start monitoring Val=> 15001203\r\n");
    debug("ValWatch:OFF=1600003");
    EXPECT_TRUE(ValWatchList.empty());
    debug("ValWatch:ON=9190004");
    EXPECT_EQ(ValWatchList, std::set<int32_t>({9099994}));  // event -1: 9,100,000 - 10 + 4

    // The \v[1] code expands to 5, and text that is not a number adds picture 0.
    debug("PictureWatch:ON=\\v[1]");
    debug("PictureWatch:ON=letters");
    EXPECT_EQ(PictureWatchSet, std::set<int32_t>({0, 5}));
    debug("PictureWatch:5");  // neither ON= nor OFF=: stops
    EXPECT_EQ(PictureWatchSet, std::set<int32_t>({0}));

    // A map event's self variable named without a map event: reported, no change.
    ValWatchList.clear();
    DebugLogText.clear();
    debug("ValWatch:ON=1100000");
    EXPECT_TRUE(ValWatchList.empty());
    EXPECT_EQ(log().find("# Start"), std::string::npos);
    EXPECT_EQ(TakeReportCount(), 1);
    DebugLogText.clear();

    // Without the window the lists still change and the log is flagged.
    DebugWindowOpen = 0;
    DebugLogChanged = 0;
    debug("PictureWatch:ON=7");
    EXPECT_EQ(PictureWatchSet, std::set<int32_t>({0, 7}));
    EXPECT_EQ(DebugLogChanged, 1);
    EXPECT_EQ(log(), "");
}

TEST_F(DebugText, LinesAndPlaces) {
    // The backslash pair becomes one backslash, the line break becomes CRLF, and only the last
    // line gets the location suffix.
    debug("a\\v[1]\nb\\\\");
    EXPECT_EQ(log(), "a5\r\nb\\ -->[Common12/3line]\r\n");
    DebugLogText.clear();
    RunningCommandLocation = {7, -1, 4};
    interpreter.eventId = 7;
    // The "MessageBox:" prefix is logged as plain text with its code expanded.
    debug("MessageBox:hi \\v[1]");
    EXPECT_EQ(log(), "MessageBox:hi 5 -->[MapEv7/4line]\r\n");
    CmdClearDebugText(interpreter, MakeEventCommand({107}));
    EXPECT_EQ(log(), "");

    // With the window closed, neither a new line nor a clear touches the log, so "kept" stays.
    DebugWindowOpen = 0;
    DebugLogText = u"kept";
    debug("plain");
    CmdClearDebugText(interpreter, MakeEventCommand({107}));
    EXPECT_EQ(log(), "kept");
    // A command without its text logs an empty line.
    DebugWindowOpen = 1;
    DebugLogText.clear();
    CmdDebugText(interpreter, MakeEventCommand({106}));
    EXPECT_EQ(log(), " -->[MapEv7/4line]\r\n");
}

}  // namespace
