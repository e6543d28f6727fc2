/*
 * Tests for the key configuration: the default keys, naming of keys and pad buttons in both
 * languages, swapping when a code is already bound, range checks, and scanning the keyboard and
 * pad for the key-input command. Keyboard codes are 100 plus the raw key code: A at 30 gives 130,
 * and key 2 gives 102. Pad codes are 300 plus the button number, and button n is stored as the bit
 * 0x10 << (n - 1). Each test leaves the fixture's key state by polling first, so every scan reads
 * the state of the last poll.
 */
#include "shell/key_config.h"

#include <climits>

#include "base/error_report.h"
#include "input_fixture.h"
#include "support/report_catcher.h"
#include "texts/localized_text.h"

namespace input_test {
namespace {

using platform::PadButton;

using KeyConfig = InputFixture;

TEST_F(KeyConfig, DefaultsAndNames) {
    // Slots 0, 1 and 2 are decide, cancel and sub; the defaults are Z, X and C on the keyboard and
    // pad buttons 1 to 3.
    EXPECT_EQ(GetKeyConfig(0, true, nullptr), 144);
    EXPECT_EQ(GetKeyConfig(1, true, nullptr), 145);
    EXPECT_EQ(GetKeyConfig(2, true, nullptr), 146);
    EXPECT_EQ(GetKeyConfig(0, false, nullptr), 301);
    EXPECT_EQ(GetKeyConfig(1, false, nullptr), 302);
    EXPECT_EQ(GetKeyConfig(2, false, nullptr), 303);
    // There is no slot 3, so the result is 0.
    EXPECT_EQ(GetKeyConfig(3, true, nullptr), 0);
    EXPECT_EQ(KeyConfigName(0, true), "Z");
    EXPECT_EQ(KeyConfigName(1, true), "X");
    EXPECT_EQ(KeyConfigName(2, true), "C");
    EXPECT_EQ(KeyConfigName(0, false), "ボタン1");
    EXPECT_EQ(KeyConfigName(-1, false), "");
    // Setting LanguageIndex to 1 gives the English pad names.
    LanguageIndex = 1;
    EXPECT_EQ(KeyConfigName(2, false), "Button 3");
    // A mask that is no single button.
    SystemState.SubPad = 0x30;
    EXPECT_EQ(GetKeyConfig(2, false, nullptr), 0);
    EXPECT_EQ(KeyConfigName(2, false), "");
    SystemState.SubPad = 0x10 << 19;
    // 0x10 << 19 is button 20, which gives 300 + 20.
    EXPECT_EQ(GetKeyConfig(2, false, nullptr), 320);
    EXPECT_EQ(KeyConfigName(2, false), "Button 20");
}

TEST_F(KeyConfig, AKeyCodeFromDamagedSaveDataHasNoName) {
    // Save data may hold any value where a key code belongs.
    for (int32_t code : {INT32_MIN, -1, 99, 356, INT32_MAX}) {
        SystemState.DecideKey = code;
        EXPECT_EQ(KeyConfigName(0, true), "???") << code;
    }
}

TEST_F(KeyConfig, SettingAKeyThatAnotherSlotHasSwapsThem) {
    // Cancel already holds 144, so decide takes cancel's 145 and the two slots swap.
    SetKeyConfig(144, 1, true, nullptr);
    EXPECT_EQ(SystemState.DecideKey, 145);
    EXPECT_EQ(SystemState.CancelKey, 144);
    EXPECT_EQ(SystemState.SubKey, 146);
    SetKeyConfig(144, 2, true, nullptr);
    EXPECT_EQ(SystemState.CancelKey, 146);
    EXPECT_EQ(SystemState.SubKey, 144);
    // No slot holds 130, so it is simply assigned.
    SetKeyConfig(130, 0, true, nullptr);
    EXPECT_EQ(SystemState.DecideKey, 130);

    SystemStateRecord other;
    // A fresh record starts with the default pad buttons. Code 303 (bit 0x40) belongs to sub, so
    // decide and sub swap.
    SetKeyConfig(303, 0, false, &other);
    EXPECT_EQ(other.DecidePad, 0x40);
    EXPECT_EQ(other.SubPad, 0x10);
    EXPECT_EQ(GetKeyConfig(2, false, &other), 301);
    EXPECT_EQ(SystemState.DecidePad, 0x10);  // the live one is untouched
    // Button 20 is bound to no slot, so there is no swap.
    SetKeyConfig(320, 1, false, &other);
    EXPECT_EQ(other.CancelPad, 0x10 << 19);
}

TEST_F(KeyConfig, OutOfRangeCodesChangeNothingAndAreReportedInTestPlay) {
    const SystemStateRecord before = SystemState;
    ReportCatcher reports;
    // None of these codes is in range. Outside test play they are dropped without a report.
    SetKeyConfig(321, 0, false, nullptr);
    SetKeyConfig(99, 0, true, nullptr);
    SetKeyConfig(356, 0, true, nullptr);
    SetKeyConfig(300, 0, false, nullptr);
    EXPECT_EQ(LastErrorText, "");
    TestPlay = 1;
    SetKeyConfig(99, 0, true, nullptr);
    EXPECT_NE(LastErrorText.find("ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました"),
              std::string::npos);
    SetKeyConfig(321, 0, false, nullptr);
    EXPECT_NE(LastErrorText.find("ERROR:キー設定(パッド)で範囲外(301～320外)の値を与えました"),
              std::string::npos);
    EXPECT_EQ(SystemState.DecideKey, before.DecideKey);
    EXPECT_EQ(SystemState.DecidePad, before.DecidePad);
}

TEST_F(KeyConfig, KeyNames) {
    struct Case {
        int code;
        const char* japanese;
        const char* english;
    };
    const Case cases[] = {
        {1, "ESC", "ESC"},
        {2, "1", "1"},
        {10, "9", "9"},
        {11, "0", "0"},
        {13, "???", "???"},
        {29, "左Ctrl", "Left Ctrl"},
        {43, "\\", "\\"},
        {54, "右Shift", "Right Shift"},
        {146, ":", ":"},
        {156, "Num Enter", "Num Enter"},
        {200, "↑", "↑"},
        {211, "DEL", "DEL"},
        {212, "???", "???"},
        {0, "???", "???"},
        {-1, "???", "???"},
        {255, "???", "???"},
        {184, "右Alt", "Right Alt"},
    };
    for (const Case& c : cases) {
        LanguageIndex = 0;
        EXPECT_EQ(KeyName(c.code), c.japanese) << c.code;
        LanguageIndex = 1;
        EXPECT_EQ(KeyName(c.code), c.english) << c.code;
    }
}

TEST_F(KeyConfig, KeyboardScanOfOneKey) {
    for (bool clear : {false, true}) {
        for (bool onlyNew : {false, true}) {
            int32_t last = 0;
            PollWith({kZ});
            // The last argument, 144, tests only Z. With X held the result is 0 under every flag.
            EXPECT_EQ(ScanKeyboardKey(clear, onlyNew, last, 144), 144);
            PollWith({kX});
            EXPECT_EQ(ScanKeyboardKey(clear, onlyNew, last, 144), 0);
        }
    }
}

TEST_F(KeyConfig, KeyboardScanWaitsForANewPress) {
    // The key-input command starts while A is held, then waits for new presses.
    int32_t last = 0;
    PollWith({kA});
    // The clear flag stores the raw held key in last and also returns its code.
    EXPECT_EQ(ScanKeyboardKey(true, false, last, -1), 130);
    EXPECT_EQ(last, kA);
    PollWith({kA});
    // A is still the remembered key, so nothing new is found.
    EXPECT_EQ(ScanKeyboardKey(false, true, last, -1), 0);
    PollWith({kA, kX});
    EXPECT_EQ(ScanKeyboardKey(false, true, last, -1), 145);
    EXPECT_EQ(last, 0);
    PollWith({kA, kX});
    // X was already held at the previous poll, so onlyNew passes over it even though last is 0.
    EXPECT_EQ(ScanKeyboardKey(false, true, last, -1), 0);
    // Without either flag, the first held key at once.
    EXPECT_EQ(ScanKeyboardKey(false, false, last, -1), 130);
}

TEST_F(KeyConfig, KeyboardScanPassesOverKeysWithFixedRoles) {
    int32_t last = 0;
    const int fixed[] = {kBackspace, kEnter, kLeftShift, kRightShift, kSpace, 58, 112};
    // Keys with fixed roles are never offered for configuration.
    for (int key : fixed) {
        PollWith({key});
        EXPECT_EQ(ScanKeyboardKey(false, false, last, -1), 0) << key;
    }
    // Keys beyond 146: arrows, Home, End, Page Up, Page Down.
    const int beyond[] = {kUp, kDown, kLeft, kRight, 199, 207, 201, 209};
    for (int key : beyond) {
        PollWith({key});
        EXPECT_EQ(ScanKeyboardKey(false, false, last, -1), 0) << key;
    }
    // Of the three held keys only 146 is configurable, so the result is 246.
    PollWith({kBackspace, 146, kEnter});
    EXPECT_EQ(ScanKeyboardKey(false, false, last, -1), 246);
    PollWith({2});
    EXPECT_EQ(ScanKeyboardKey(false, false, last, -1), 102);
}

TEST_F(KeyConfig, PadScan) {
    platform::Headless_ConnectPad(kPadKindXbox360);
    platform::Headless_SetPadButton(PadButton::East, true);  // button 2
    Poll();
    int32_t last = 0;
    // The key-input command starts with the button held: remembered.
    EXPECT_EQ(ScanPadButton(true, false, last, -1), 302);
    EXPECT_EQ(last, 302);
    Poll();
    EXPECT_EQ(ScanPadButton(false, true, last, -1), 0);
    EXPECT_EQ(last, 302);
    // Both flags false: the held button at once.
    int32_t other = 302;
    EXPECT_EQ(ScanPadButton(false, false, other, -1), 302);
    // Released and pressed again.
    platform::Headless_SetPadButton(PadButton::East, false);
    Poll();
    // A released button clears last to 0, so the next press of it counts as new.
    EXPECT_EQ(ScanPadButton(false, true, last, -1), 0);
    EXPECT_EQ(last, 0);
    platform::Headless_SetPadButton(PadButton::East, true);
    Poll();
    EXPECT_EQ(ScanPadButton(false, true, last, -1), 302);

    // One button tested alone.
    last = 0;
    EXPECT_EQ(ScanPadButton(false, true, last, 302), 302);
    EXPECT_EQ(ScanPadButton(false, true, last, 301), 0);
    EXPECT_EQ(ScanPadButton(true, false, last, 302), 302);
    // The call before this one stored 302 in last, so the held button is not new.
    EXPECT_EQ(ScanPadButton(false, true, last, 302), 0);
}

TEST_F(KeyConfig, PadScanNeverFindsButtonsSixteenToTwenty) {
    for (int code : {300, 316, 317, 320}) {
        // This mask sets buttons 1 to 23. Each of these codes still finds nothing and resets last
        // to 0.
        InputState.padBits = 0x7FFFFF0;
        int32_t last = 5;
        EXPECT_EQ(ScanPadButton(false, true, last, code), 0) << code;
        EXPECT_EQ(last, 0);
    }
    // Button 16 held alone is never found. Adding button 15 makes that button the result.
    InputState.padBits = 0x10 << 15;  // button 16 alone
    int32_t last = 0;
    EXPECT_EQ(ScanPadButton(false, false, last, -1), 0);
    InputState.padBits = (0x10 << 15) | (0x10 << 14);
    EXPECT_EQ(ScanPadButton(false, false, last, -1), 315);
    EXPECT_EQ(ScanPadButton(false, false, last, 315), 315);
}

}  // namespace
}  // namespace input_test
