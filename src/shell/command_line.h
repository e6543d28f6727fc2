// The command line: words split on blanks with double quotes grouping, and
// the options the engine knows among them.
#pragma once

#include <optional>
#include <string>
#include <vector>

// A double quote toggles the grouping and is dropped; a blank outside quotes
// ends a word; empty words are never made.
std::vector<std::string> SplitCommandLine(const std::string& text);
// The words as one text that splits back into the same words.
std::string JoinCommandLine(const std::vector<std::string>& words);

struct CommandLineOptions {
    bool testPlay = false;                  // "Test_Of_Main"
    bool debugWindow = false;               // "Use_Debug_Window"
    std::optional<std::string> dataFolder;  // "-f": the next word and "/"
    std::optional<std::string> basic;       // "-basic"
    std::optional<std::string> basic2;      // "-basic2"
};

// Exact, case-sensitive words; an option without its value does nothing and
// a repeated option keeps its last value.
CommandLineOptions ReadCommandLineOptions(const std::vector<std::string>& words);
