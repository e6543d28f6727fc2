// The look of the engine's own message box: its text broken into lines that
// fit the display, its buttons, and its image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/desktop_types.h"

struct MessageBoxButton {
    std::string label;
    MessageBoxResult answer = MessageBoxResult::Ok;
    MonitorRect rect;  // in the client area
};

struct MessageBoxLayout {
    int width = 0, height = 0;  // the client area
    std::vector<std::string> lines;
    int textLeft = 0, textTop = 0, lineHeight = 0;
    int stripTop = 0;  // where the band of the buttons begins
    std::vector<MessageBoxButton> buttons;
};

// How many characters of the text the faces of the box lack; -1 when no
// face is installed.
int MessageBoxFacesLack(const std::string& utf8Text);
// Whether the faces of the box have every character of the text.
bool MessageBoxFacesHave(const std::string& utf8Text);
// Lays the box out to fit within maxWidth x maxHeight, with the buttons'
// labels in Japanese (where the faces have them) or English. False when no
// font can draw it.
bool LayOutMessageBox(const std::string& utf8Text, MessageBoxButtons buttons, int maxWidth, int maxHeight,
                      bool japanese, MessageBoxLayout* layout);
// The box's image: the button `focused` has the keyboard, `pressed` is held
// down by the mouse (-1 none).
void PaintMessageBox(const MessageBoxLayout& layout, int focused, int pressed, std::vector<uint32_t>* pixels);
// The button at a point of the client area, or -1.
int MessageBoxButtonAt(const MessageBoxLayout& layout, int x, int y);
