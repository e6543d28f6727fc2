#include "shell/command_line.h"

#include <gtest/gtest.h>

TEST(CommandLine, WordsSplitOnBlanksWithQuotesGrouping) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"\"My Game\" Test_Of_Main", {"My Game", "Test_Of_Main"}},
        {"a\"b c\"d", {"ab cd"}},  // a quote inside a word only switches the grouping
        {"a\tb  c", {"a\tb", "c"}},
        {"\"\" x", {"x"}},
        {"-f \"Data Folder\"", {"-f", "Data Folder"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.text), c.words) << c.text;
        EXPECT_EQ(SplitCommandLine(JoinCommandLine(c.words)), c.words) << c.text;
    }
}

TEST(CommandLine, OptionsTakeTheirNextWord) {
    auto read = [](const std::string& text) { return ReadCommandLineOptions(SplitCommandLine(text)); };
    CommandLineOptions o = read("Test_Of_Main Use_Debug_Window -f Pack -basic A -basic B -basic2 C");
    EXPECT_TRUE(o.testPlay);
    EXPECT_TRUE(o.debugWindow);
    EXPECT_EQ(o.dataFolder, "Pack/");
    EXPECT_EQ(o.basic, "B/");  // the last of a repeated option
    EXPECT_EQ(o.basic2, "C/");

    EXPECT_FALSE(read("-f").dataFolder);  // an option without its value does nothing
    EXPECT_EQ(read("-f Data/").dataFolder, "Data//");
    EXPECT_FALSE(read("test_of_main").testPlay);  // exact words only
    EXPECT_EQ(read("-f ../x").dataFolder, "../x/");
    // The value of an option is consumed: it is not read as an option itself.
    EXPECT_FALSE(read("-f Test_Of_Main").testPlay);
}
