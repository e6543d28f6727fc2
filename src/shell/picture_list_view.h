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

// Every picture of the picture list, in ascending number.
std::vector<PictureListEntry> CollectPictureListEntries(int32_t mouseX, int32_t mouseY);

// The four text lines of an entry (Ctrl held removes the special characters
// of a text picture's text).
std::array<std::string, 4> PictureListLines(const PictureListEntry& entry, bool ctrl);

// Pictures per page for the screen and text scale; at least 1.
int32_t PicturesPerPage(double scale);

// Halts the game and shows the list until cancel or the right mouse button
// closes it. Does nothing outside test play.
void ShowPictureList();
