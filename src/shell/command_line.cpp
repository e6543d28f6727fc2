/*
 * Splits a command line into words, joins words back into a line, and picks out the engine's
 * options from the words. Splitting honours double quotes, and joining wraps any word that has a
 * blank in quotes. Option reading walks the words once; an option that takes a value consumes the
 * word after it.
 */
#include "shell/command_line.h"

// Quotes are toggled rather than paired, so `a "b c"d` gives the words "a" and "b cd", and `""`
// alone gives no word.
std::vector<std::string> SplitCommandLine(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            // The moved-from string is in an unspecified state, so it is cleared before the next
            // word is built in it.
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::string JoinCommandLine(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        // Empty words are dropped, so they add no extra blanks.
        if (word.empty()) continue;
        if (!text.empty()) text += ' ';
        if (word.find(' ') != std::string::npos)
            text += '"' + word + '"';
        else
            text += word;
    }
    return text;
}

CommandLineOptions ReadCommandLineOptions(const std::vector<std::string>& words) {
    CommandLineOptions options;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The value is always the next word, even if it looks like an option, so "-f -basic" sets
        // dataFolder to "-basic/".
        const bool hasValue = i + 1 < words.size();
        if (word == "Test_Of_Main") {
            options.testPlay = true;
        } else if (word == "Use_Debug_Window") {
            options.debugWindow = true;
        } else if (word == "-f" && hasValue) {
            options.dataFolder = words[++i] + "/";
        } else if (word == "-basic" && hasValue) {
            options.basic = words[++i] + "/";
        } else if (word == "-basic2" && hasValue) {
            options.basic2 = words[++i] + "/";
        }
    }
    return options;
}
