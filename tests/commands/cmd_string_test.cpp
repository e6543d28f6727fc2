#include <gtest/gtest.h>

#include "commands/cmd_string.h"
#include "data/game_basic_data.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/script_scene_links.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/headless/headless.h"
#include "platform/input/text_input.h"
#include "screen/font_table.h"
#include "shell/input_state.h"
#include "shell/text_input_field.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/codes_fixture.h"
#include "support/database_writer.h"
#include "support/event_command_writer.h"
#include "variables/game_variables.h"

namespace {

// Flags words of command 122.
int32_t op(int32_t code) {
    return code << 8;
}
constexpr int32_t kFromVariable = 1;
constexpr int32_t kIndirectSource = 2;
constexpr int32_t kTyped = 3;
constexpr int32_t kIndirectTarget = 0x10;
constexpr int32_t kMayCancel = 0x1000;
constexpr int32_t kStartWithTarget = 0x2000;
constexpr int32_t kSecondSet = 0x40000;

class StringOperation : public CodesTest {
  protected:
    void SetUp() override {
        CodesTest::SetUp();
        LoadedBasicData.DataVersion = 340;
        LoadedBasicData.utf8Flag = 1;
        interpreter.eventId = -1;
        interpreter.commonId = 1;
        interpreter.mapId = 1;
        Variables.SetVariable(kVar0 + 1, 12);
    }
    bool run(int32_t target, int32_t flags, int32_t position3, std::vector<std::string> texts = {}) {
        return CmdStringOperation(interpreter, MakeEventCommand({122, target, flags, position3}, texts));
    }
    std::string str(int32_t n) { return Variables.GetVariableString(kString0 + n); }
    void setStr(int32_t n, const std::string& text) {
        Variables.SetVariableString(kString0 + n, nullptr, text);
    }

    Game_EventInterpreter interpreter;
};

TEST_F(StringOperation, OperationsOnTexts) {
    struct Case {
        int32_t flags;
        std::string text;    // string 0 of the command
        std::string target;  // the target's text before
        std::string source;  // string variable 2 before
        std::string expectedTarget;
        std::string expectedSource;
    };
    const std::string colour = Bytes({1, 6, 2, 14, 14, 26, 1});
    const Case cases[] = {
        {op(0), "a\\v[1]", "old", "", "a12", ""},
        {op(1), "y", "x", "", "xy", ""},
        {op(15), "y", "x", "", "xy", ""},
        {op(12), "y", "x", "", "y", ""},
        {op(2), "ab\ncd", "", "", "ab", ""},
        {op(2) | kFromVariable, "", "", "ab\r\ncd", "ab", "ab\r\ncd"},
        {op(3) | kFromVariable, "", "", "ab\r\ncd", "ab", "cd"},
        {op(3) | kFromVariable, "", "", "abc", "abc", ""},
        {op(4) | kFromVariable, "", "", "日本", "日", "本"},
        {op(4) | kFromVariable, "", "", colour + "x", colour, "x"},
        {op(4) | kFromVariable, "", "", "", "", ""},
        {op(1) | kSecondSet | kFromVariable, "", "", "abc", "c", "ab"},
        {op(1) | kSecondSet | kFromVariable, "", "", "a" + colour, colour, "a"},
        {op(1) | kSecondSet | kFromVariable, "", "", "ab\x80", "\x80", "ab"},
        {op(0) | kSecondSet | kFromVariable, "", "", "a" + Bytes({1, 2, 1}) + "b", "a\\b",
         "a" + Bytes({1, 2, 1}) + "b"},
        {op(5) | kSecondSet, "z", "x", "", "z", ""},  // acts as assignment
        {op(8), "xa", "xaybxa", "", "yb", ""},
        {op(8), "ab", "aabb", "", "", ""},  // a removal joins a new occurrence
        {op(8), "", "p\\q", "", "p" + Bytes({1, 2, 1}) + "q", ""},
        {op(9), "-", "a-b-c", "", "a12b12c", ""},
        {op(10), "=", "key=value", "", "key", ""},
        {op(11), "=", "key=value", "", "value", ""},
        {op(10), "#", "key=value", "", "<<NotFound>>", ""},
        {op(0) | 4, "ignored", "old", "", "", ""},  // source kinds 4-15 give the empty text
    };
    for (const Case& c : cases) {
        setStr(1, c.target);
        setStr(2, c.source);
        run(kString0 + 1, c.flags, kString0 + 2, {c.text, "\\v[1]"});
        EXPECT_EQ(str(1), c.expectedTarget) << c.flags << " " << c.text;
        EXPECT_EQ(str(2), c.expectedSource) << c.flags << " " << c.text;
    }
    EXPECT_EQ(TakeReportCount(), 0);
}

TEST_F(StringOperation, TargetsAndSources) {
    run(kVar0 + 3, op(0), 0, {"123abc"});
    EXPECT_EQ(Variables.GetVariable(kVar0 + 3), 123);
    run(kVar0 + 3, op(1), 0, {"5"});  // the numeric target's text is "<<ERROR>>"
    EXPECT_EQ(Variables.GetVariable(kVar0 + 3), 0);
    // Indirect target: variable 4 names string variable 5.
    Variables.SetVariable(kVar0 + 4, kString0 + 5);
    run(kVar0 + 4, op(0) | kIndirectTarget, 0, {"via"});
    EXPECT_EQ(str(5), "via");
    // Indirect source: variable 6 names string variable 2, which gives back the rest.
    Variables.SetVariable(kVar0 + 6, kString0 + 2);
    setStr(2, "one\ntwo");
    run(kString0 + 1, op(3) | kIndirectSource, kVar0 + 6);
    EXPECT_EQ(str(1), "one");
    EXPECT_EQ(str(2), "two");
    setStr(2, "xyz");
    run(kString0 + 1, op(4) | kIndirectSource, kVar0 + 6);
    EXPECT_EQ(str(1), "x");
    EXPECT_EQ(str(2), "yz");
    // An indirect source that names a string variable directly.
    setStr(7, "direct");
    run(kString0 + 1, op(0) | kIndirectSource, kString0 + 7);
    EXPECT_EQ(str(1), "direct");
    // A byte that starts no character is cut alone, after a report.
    setStr(2, "\x80z");
    run(kString0 + 1, op(4) | kFromVariable, kString0 + 2);
    EXPECT_EQ(str(1), "\x80");
    EXPECT_EQ(str(2), "z");
    EXPECT_EQ(TakeReportCount(), 1);
    // Too few numbers.
    CmdStringOperation(interpreter, MakeEventCommand({122, kString0 + 1, 0}, {"x"}));
    EXPECT_NE(TakeReportText().find("Code 122 has only 3 numbers (4 needed)"), std::string::npos);
}

TEST_F(StringOperation, CharacterCutsStayLinear) {
    // A long text of damaged tokens and stray bytes walks forward to its end.
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += i % 3 == 0 ? Bytes({1, 0xF0}) : i % 3 == 1 ? Bytes({1}) : std::string("\xE3\x81");
    setStr(2, text);
    run(kString0 + 1, op(1) | kSecondSet | kFromVariable, kString0 + 2);
    EXPECT_EQ(str(2) + str(1), text);
    setStr(2, text);
    run(kString0 + 1, op(4) | kFromVariable, kString0 + 2);
    EXPECT_EQ(str(1) + str(2), text);
}

// System variable 39: 1 while a string-input field is open, 0 after Enter, -1 after a cancel.
constexpr int32_t kKeyboardEntryState = 9000039;

class TextInputField : public StringOperation {
  protected:
    void finishFrame() { ScriptSceneLinks.textInputHolds(interpreter); }
};

TEST_F(TextInputField, TypedTextGoesToTheTarget) {
    setStr(1, "pre:");
    ASSERT_TRUE(run(kString0 + 1, op(1) | kTyped, 10));
    EXPECT_EQ(str(1), "");  // emptied at once; the typed text comes later
    ASSERT_NE(interpreter.textInputHandle, 0);
    EXPECT_EQ(Game_RuntimeState.TextInputOpen, 1);
    EXPECT_EQ(SystemState.TextInputState, 1);
    EXPECT_EQ(Variables.GetVariable(kKeyboardEntryState), 1);
    EXPECT_EQ(interpreter.textInputMaxLength, 10);
    EXPECT_EQ(interpreter.textInputNoEscape, 1);
    // A second field waits on its line.
    Game_EventInterpreter other;
    EXPECT_FALSE(CmdStringOperation(other, MakeEventCommand({122, kString0 + 3, kTyped, 10})));
    EXPECT_EQ(other.textInputHandle, 0);

    platform::Headless_TypeText("ab\\c\x01");
    EXPECT_TRUE(ScriptSceneLinks.textInputHolds(interpreter));
    platform::Headless_TextInputKey(TextInputKey::Enter);
    EXPECT_FALSE(ScriptSceneLinks.textInputHolds(interpreter));
    EXPECT_EQ(str(1), "pre:ab" + Bytes({1, 2, 1}) + "c");
    EXPECT_EQ(interpreter.textInputHandle, 0);
    EXPECT_EQ(Game_RuntimeState.TextInputOpen, 0);
    EXPECT_EQ(SystemState.TextInputState, 0);
    EXPECT_EQ(Variables.GetVariable(kKeyboardEntryState), 0);
}

TEST_F(TextInputField, CancelLengthsAndStartText) {
    setStr(1, "x\\y");
    ASSERT_TRUE(run(kString0 + 1, kTyped | kMayCancel | kStartWithTarget, 2));
    EXPECT_EQ(interpreter.textInputMaxLength, 4);
    EXPECT_EQ(interpreter.textInputNoEscape, 0);
    EXPECT_EQ(Inp_GetTextInputText(interpreter.textInputHandle), "x\\y");
    platform::Headless_TypeText("12345");  // the field holds 4 characters
    EXPECT_EQ(Inp_GetTextInputText(interpreter.textInputHandle), "x\\y1");
    platform::Headless_TextInputKey(TextInputKey::Escape);
    EXPECT_FALSE(ScriptSceneLinks.textInputHolds(interpreter));
    EXPECT_EQ(str(1), "");  // cancelled: the head text (empty for assignment)
    EXPECT_EQ(SystemState.TextInputState, -1);
    EXPECT_EQ(Variables.GetVariable(kKeyboardEntryState), -1);

    ASSERT_TRUE(run(kString0 + 1, kTyped, 100000));
    EXPECT_EQ(interpreter.textInputMaxLength, 5000);
    // Escape does nothing to a field that may not be cancelled.
    platform::Headless_TextInputKey(TextInputKey::Escape);
    EXPECT_TRUE(ScriptSceneLinks.textInputHolds(interpreter));
    // Older data counts the length in code-page bytes.
    platform::Headless_TextInputKey(TextInputKey::Enter);
    ScriptSceneLinks.textInputHolds(interpreter);
    LoadedBasicData.DataVersion = 220;
    ASSERT_TRUE(run(kString0 + 1, kTyped, 10));
    EXPECT_EQ(interpreter.textInputMaxLength, 15);
}

// The field types in the game's current default face: the face a loaded
// game chose for the default slot when it is installed, else the face
// chosen at start-up; the first message face of the game data plays no part.
TEST_F(TextInputField, TypesInTheDefaultFace) {
    LoadedBasicData.FontFaces[0] = "DejaVu Serif";
    FontTable.DefaultFace = "DejaVu Sans Mono";
    const std::string sample = "iiiiMMMMllll";
    const auto widthIn = [&](const char* face) {
        Fnt_SetDefaultFace(face, -1);
        return Fnt_GetStringWidth(sample);
    };
    const auto fieldWidth = [&] {
        EXPECT_TRUE(run(kString0 + 1, kTyped, 10));
        const int width = Fnt_GetStringWidth(sample);
        platform::Headless_TextInputKey(TextInputKey::Enter);
        finishFrame();
        return width;
    };
    const int started = fieldWidth();
    ASSERT_NE(widthIn("DejaVu Serif"), widthIn("DejaVu Sans Mono"));
    EXPECT_EQ(started, widthIn("DejaVu Sans Mono"));
    ASSERT_TRUE(SetFontFace(4, "DejaVu Serif"));
    EXPECT_EQ(fieldWidth(), widthIn("DejaVu Serif"));
    SetFontFace(4, "No Such Face");
    EXPECT_EQ(fieldWidth(), widthIn("DejaVu Sans Mono"));
}

TEST_F(TextInputField, AnInterpreterThatGoesHandsOverItsText) {
    {
        Game_EventInterpreter passing;
        passing.eventId = -1;
        passing.commonId = 1;
        setStr(1, "kept");
        ASSERT_TRUE(CmdStringOperation(passing, MakeEventCommand({122, kString0 + 1, op(1) | kTyped, 10})));
        platform::Headless_TypeText("lost");
    }
    EXPECT_EQ(str(1), "kept");
    EXPECT_EQ(Game_RuntimeState.TextInputOpen, 0);
    EXPECT_FALSE(platform::TextInput_HasFocus());
    // A new field can open at once.
    ASSERT_TRUE(run(kString0 + 1, kTyped, 10));
    EXPECT_NE(interpreter.textInputHandle, 0);
    // A copy that goes leaves the original's field open.
    { Game_EventInterpreter copy = interpreter; }
    EXPECT_EQ(Game_RuntimeState.TextInputOpen, 1);
    platform::Headless_TypeText("ok");
    platform::Headless_TextInputKey(TextInputKey::Enter);
    EXPECT_FALSE(ScriptSceneLinks.textInputHolds(interpreter));
    EXPECT_EQ(str(1), "ok");
}

}  // namespace

namespace {

class TextInputBox : public StringOperation {
  protected:
    void SetUp() override {
        StringOperation::SetUp();
        SmallGameDatabases dbs = MakeSmallGameDatabases();
        // System type 12 holds the field's colours in entries 10 to 12.
        DbTypeSpec colours = MakeDbType("Colours", {{"R", 1, 0}, {"G", 1, 0}, {"B", 1, 0}}, 13);
        colours.entries[10] = {{255, 0, 0}, {}};
        colours.entries[11] = {{0, 0, 255}, {}};
        colours.entries[12] = {{0, 255, 0}, {}};
        dbs.system.types[12] = colours;
        LoadGame(dbs);
        Variables.SetVariable(9000040, 10);
        Variables.SetVariable(9000041, 20);
    }
    // Pixels of the frame that are plainly red.
    int redPixels() {
        Gfx_Present();
        int w = 0, h = 0;
        int count = 0;
        for (uint32_t p : platform::Headless_PresentedFrame(&w, &h))
            if (((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) ++count;
        return count;
    }
};

TEST_F(TextInputBox, TheRunningChildsFieldIsDrawnInItsColour) {
    Game_EventInterpreter caller;
    Gfx_ClearDrawScreen();
    DrawTextInputBox(caller);
    EXPECT_EQ(redPixels(), 0);  // no field: nothing drawn

    caller.children.emplace_back();
    Game_EventInterpreter& child = caller.children.front();
    child.eventId = -1;
    child.commonId = 1;
    ASSERT_TRUE(CmdStringOperation(child, MakeEventCommand({122, kString0 + 1, kTyped, 20})));
    platform::Headless_TypeText("WWWW");
    Gfx_ClearDrawScreen();
    DrawTextInputBox(caller);
    EXPECT_GT(redPixels(), 20);
}

}  // namespace
