// The test-play variable list of F9: every integer variable set, string
// variable, system variable and system string with its name from the system
// database, page by page over the frozen game screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One text of a page, at its screen position.
struct VariableListText {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t red = 255, green = 255, blue = 255;
    std::string text;
};

// One page as it is shown: its texts, the page bar's two list-line counts, and
// whether the page stands on the frozen game screen (the first page and the
// pages after the integer variables) or on the faint old page.
struct VariableListPage {
    std::vector<VariableListText> texts;
    int32_t barFirst = 0;
    int32_t barReached = 0;
    bool onGameScreen = true;
};

struct VariableListPages {
    std::vector<VariableListPage> pages;
    int32_t total = 0;  // list lines of all pages
};

// The pages for the current variables and system database, with the text
// scale sx, sy (1.0 up to a 1280-pixel-wide screen).
VariableListPages BuildVariableListPages(double sx, double sy);

// Halts the game and shows the list; the decide button or a left click turns
// the pages and the last one closes it. Does nothing outside test play.
void ShowVariableList();

// The page bar along the bottom edge: the lines first to reached of total.
void DrawListScrollBar(int32_t first, int32_t reached, int32_t total);
