// One numbered picture: its source, its placement with the values of the move
// in progress ("target" is where a move ends, "start" where it began), its
// effect state, its delayed commands and its filters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/sys.h"
#include "screen/message_text.h"

// -1,000,000 in pattern, opacity, zoom or angle keeps the current value.
constexpr int32_t kPictureKeep = -1000000;
// Bit of a tone word that keeps the current tone.
constexpr int32_t kPictureToneKeep = 0x1000000;
// The neutral packed colour of the effects: 100 in each channel.
constexpr int32_t kNeutralPackedColour = 0x646464;

// Where the command that showed, moved or touched a picture stands.
struct PictureOrigin {
    int32_t mapId = -1;
    int32_t mapEventId = -1;
    int32_t commonEventId = -1;
    int32_t line = -1;
};

// A delayed command: integer 0 the ticks left, integer 1 the kind, then the
// command's arguments; string 0 the name or text, string 1 (test play with
// the debug window open) the watch line made when the command was given.
struct PictureQueuedCommand {
    std::vector<int32_t> ints;
    std::vector<std::string> strings;
};

// A colour effect of a fixed colour: flash (0) and pulse (17).
struct PictureColourPulse {
    int32_t colour = 0;  // packed, 0-200 per channel
    int32_t total = 0;
    int32_t left = 0;
};

struct PictureToneEffect {
    int32_t target = kNeutralPackedColour;
    int32_t start = kNeutralPackedColour;
    int32_t total = 0;
    int32_t left = 0;
};

// A pair of values moving from start to target: slide (2), local shift (11)
// and extra zoom (12).
struct PicturePairMove {
    int32_t xTarget = 0;
    int32_t xStart = 0;
    int32_t yTarget = 0;
    int32_t yStart = 0;
    int32_t total = 0;
    int32_t left = 0;
};

struct PictureShake {
    int32_t amplitudeX = 0;
    int32_t amplitudeY = 0;
    int32_t swings = 0;      // 100,000 and more: for ever
    int32_t halfPeriod = 0;  // ticks, at least 1 once started
    int32_t counter = 0;     // starts at twice the half period
};

struct PicturePointZoom {
    int32_t xTarget = 0;
    int32_t xStart = 0;
    int32_t yTarget = 0;
    int32_t yStart = 0;
    int32_t zoomTarget = 100;
    int32_t zoomStart = 100;
    int32_t total = 0;
    int32_t left = 0;
};

struct PictureColourCycle {
    int32_t colour = 0;
    int32_t period = 0;
    int32_t counter = 0;
    int32_t mode = 0;  // 0 triangle, 1 sawtooth
};

struct PictureBreathing {
    int32_t amplitudeX = 0;
    int32_t amplitudeY = 0;
    int32_t counter = 0;  // starts at twice the period
    int32_t period = 0;
    int32_t pause = 0;
};

struct PicturePatternAnimation {
    int32_t first = 0;
    int32_t last = 0;
    int32_t stepCounter = 0;
    int32_t stepFrames = 0;  // 0: not running
    int32_t mode = 0;        // 0 once, 1 loop, 2 and -2 back and forth
    int32_t current = 0;
};

struct PictureSingleMove {
    int32_t target = 0;
    int32_t start = 0;
    int32_t total = 0;
    int32_t left = 0;
};

struct Game_Picture {
    KitHandle sourceImage = 0;  // 0 when erased or never shown
    KitHandle previousSourceImage = 0;
    MessageText text;  // a text picture's text and layout
    std::vector<KitHandle> pieces;
    std::vector<KitHandle> previousPieces;
    std::string previousFileName;
    std::string fileName;
    double xTarget = 0.0, xStart = 0.0, yTarget = 0.0, yStart = 0.0;
    int32_t patternTarget = 1, patternStart = 1;
    int32_t opacityTarget = 0, opacityStart = 0;
    int32_t blendTarget = 0, blendStart = 0;
    int32_t moveCounter = 0, moveTotal = 0;
    int32_t angleTarget = 0, angleStart = 0;  // tenths of a degree
    int32_t pieceWidthTarget = 0, pieceWidthStart = 0, pieceHeightTarget = 0, pieceHeightStart = 0;
    double zoomXTarget = 100.0, zoomXStart = 100.0, zoomYTarget = 100.0, zoomYStart = 100.0;
    std::array<int32_t, 3> toneTarget{};  // -255..255 per channel
    std::array<int32_t, 3> toneStart{};
    int32_t wrapShiftX = 0, wrapShiftY = 0;
    // Corners 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    std::array<double, 4> cornerXTarget{}, cornerXStart{}, cornerYTarget{}, cornerYStart{};
    uint8_t fourCorner = 0;
    std::vector<PictureQueuedCommand> queue;
    uint8_t textFlag = 0;
    uint8_t primitiveFlag = 0;  // a shape or a window skin
    uint8_t scrollWithMap = 0;
    uint8_t windowTiling = 0;
    int16_t anchorTarget = 0, anchorStart = 0;
    int32_t number = -1;
    int32_t splitX = 1, splitY = 1;  // a primitive picture's width and height
    uint8_t erasing = 0;
    uint8_t erased = 0;
    uint8_t notYetShown = 1;
    double screenLeft = -100.0, screenRight = -100.0, screenTop = -100.0, screenBottom = -100.0;
    std::array<double, 8> drawnCorners{};  // x, y of corners 0 to 3
    PictureColourPulse flash;
    PictureColourPulse pulse;
    PictureToneEffect toneEffect;
    PicturePairMove slide;
    PictureShake shake;
    PicturePointZoom pointZoom;
    PictureColourCycle colourCycle;
    PictureBreathing breathing;
    PicturePatternAnimation patternAnimation;
    PicturePairMove localShift;
    PicturePairMove extraZoom{100, 100, 100, 100, 0, 0};
    PictureSingleMove extraAngle;
    PictureSingleMove extraOpacity;
    PictureOrigin showOrigin;
    PictureOrigin moveOrigin;
    PictureOrigin effectOrigin;
    int32_t shapeKind = -1;  // 0 box, 1 line, 2 oval, 3 triangle, 4 and 5 gradients
    int32_t shapeParameter = -1;
    int32_t shapeFill = 1;
    int32_t nearestFilter = 0;
    int32_t moviePosition = -1;  // milliseconds; the seek time of a restore
    int32_t moviePlaying = -1;
    int32_t movieLoop = 0;
    int32_t movieVolume = 100;
    int32_t movieSpeed = 100;
    int32_t movieReapply = 0;
    uint8_t extraZoomActive = 0;
    uint8_t extraAngleOpacityActive = 0;
    uint8_t localShiftActive = 0;
    std::vector<std::vector<int32_t>> filters;  // kind, p1, p2, p3, p4
    KitHandle bakedImage = -1;
    KitHandle savedSourceImage = -1;
    std::vector<KitHandle> savedPieces;
    int32_t maskFlag = 0;
    int32_t specialSource = 0;  // 1 "<MAP_SCREENSHOT>", 2 "<SCREENSHOT>"
    int32_t cutFlag = 0, cutX = 0, cutWidth = 0, cutY = 0, cutHeight = 0;
    int32_t sourceWidth = 0, sourceHeight = 0;
    int32_t movieFlag = 0;
    int32_t lastDrawOpacity = -1;
    int32_t drawPriority = 0;
    int32_t lineThickness = 1;
};

// Each channel of a command's packed tone word (0-200, 100 neutral) as a
// tone of -255..255.
std::array<int32_t, 3> ToneFromWord(int32_t word);
// A packed effect colour from three command values of -200..200.
int32_t PackEffectColour(int32_t red, int32_t green, int32_t blue);
// Channel 0 red, 1 green, 2 blue of a packed colour.
int32_t PackedChannel(int32_t packed, int32_t channel);

// target + (start - target) × left / total, with total at least 1.
int32_t InterpolateInt(int64_t target, int64_t start, int64_t left, int64_t total);
double InterpolateDouble(double target, double start, double left, double total);
