// The test-play picture list of F7: every numbered picture with its place,
// size, anchor, opacity, angle, zoom, move state and the events that last
// showed, moved and changed it, beside a sketch of where it lies on the
// screen, page by page over the frozen game screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The page the list opens on; the list writes it when it closes.
extern int32_t PictureListPage;

// The events that last touched a picture: map, event, common event, line; -1 none.
struct PictureListOrigin {
    int32_t mapId = -1;
    int32_t eventId = -1;
    int32_t commonId = -1;
    int32_t line = -1;
};

// What the list shows of one picture, as it stands at this moment of its move.
struct PictureListEntry {
    int32_t number = 0;
    int32_t priority = 0;
    int32_t anchor = 0;
    bool textPicture = false;
    bool windowPicture = false;
    bool fourCorner = false;
    bool underMouse = false;  // under the mouse position the list opened with
    std::string source;
    std::string preparedText;
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::array<int32_t, 8> corners{};  // x, y of top left, top right, bottom left, bottom right
    int32_t opacity = 0, angle = 0, zoomX = 100, zoomY = 100;
    int32_t framesLeft = 0, delay = 0;
    double drawnLeft = 0, drawnRight = 0, drawnTop = 0, drawnBottom = 0;
    PictureListOrigin shown, moved, effect;
};

// Every picture of the picture list, in ascending number. With the
// mouse-over test each entry notes whether it lies under the mouse position
// given (the input's mouse is put back afterwards); without it none does.
std::vector<PictureListEntry> CollectPictureListEntries(bool mouseOverTest, int32_t mouseX, int32_t mouseY);

// The four text lines of an entry (Ctrl held removes the special characters
// of a text picture's text).
std::array<std::string, 4> PictureListLines(const PictureListEntry& entry, bool ctrl);

// Pictures per page for the screen and text scale; at least 1.
int32_t PicturesPerPage(double scale);

// What one page shows: the entries (positions in the collected list), their
// four lines each, the footer, and the list positions the page bar spans.
struct PictureListPageText {
    std::vector<size_t> shown;
    std::vector<std::array<std::string, 4>> lines;
    std::string footer;
    int32_t first = 0;    // listed pictures before the page
    int32_t barFrom = 0;  // list positions, as the bar draws them
    int32_t barTo = 0;
};
// The page `page` (already lowered to the last page) of the entries; in the
// mouse-over mode only those under the mouse count.
PictureListPageText BuildPictureListPage(const std::vector<PictureListEntry>& entries, bool mouseOverMode,
                                         int32_t page, int32_t perPage, bool ctrl);

// Halts the game and shows the list until cancel or the right mouse button
// closes it. Does nothing outside test play.
void ShowPictureList();
