// What scripts reach in the pictures: the picture command's shows, moves,
// erases and queue clearing over a number range, the effect command's
// picture effects, and a picture's information and text. The pictures fill
// them at the engine's start (shell/start_links.h); until then there are no
// pictures.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "base/link_record.h"

// The arguments of one picture command, already read.
struct PictureCommandArgs {
    int32_t splitX = 1;
    int32_t splitY = 1;
    int32_t x = 0;
    int32_t y = 0;
    std::array<int32_t, 8> corners{};  // top left, top right, bottom left, bottom right as x, y
    int32_t pattern = 1;
    int32_t opacity = 255;
    int32_t blend = 0;  // a show's blend word, a move's blend type
    int32_t frames = 0;
    int32_t zoomX = 100;
    int32_t zoomY = 100;
    int32_t angle = 0;
    int32_t anchor = 0;
    int32_t toneWord = 0x646464;
    int32_t delay = 0;
    bool relative = false;
};

enum class PictureShowForm : uint8_t { Image, Primitive, FourCorner, Text };

struct ScriptPictureLinksRecord {
    // Shows every number of first..last (first <= last).
    void (*show)(int32_t first, int32_t last, const std::string& name, const PictureCommandArgs& args,
                 PictureShowForm form) = [](int32_t, int32_t, const std::string&, const PictureCommandArgs&,
                                            PictureShowForm) {};
    // The pictures that exist in first..last: moved (the corners with
    // fourCorner), erased, or their delayed commands dropped.
    void (*move)(int32_t first, int32_t last, const PictureCommandArgs& args,
                 bool fourCorner) = [](int32_t, int32_t, const PictureCommandArgs&, bool) {};
    void (*erase)(int32_t first, int32_t last, int32_t frames, int32_t delay) = [](int32_t, int32_t, int32_t,
                                                                                   int32_t) {};
    void (*clearQueue)(int32_t first, int32_t last) = [](int32_t, int32_t) {};
    void (*applyPictureEffectRange)(int32_t first, int32_t last, int32_t kind, int32_t a, int32_t b,
                                    int32_t c, int32_t frames) = [](int32_t, int32_t, int32_t, int32_t,
                                                                    int32_t, int32_t, int32_t) {};
    // An information item of variable operation+ about a picture.
    int32_t (*pictureInformation)(int32_t number, int32_t item) = [](int32_t, int32_t item) {
        return item == 9 ? 0 : -1;
    };
    // What "\pic[n]" inserts: the text of picture n, or its file name when
    // it shows no text; "<<NotFound>>" when there is no picture n.
    std::string (*pictureText)(int32_t number) = [](int32_t) { return std::string("<<NotFound>>"); };
};
#define SCRIPT_PICTURE_LINKS_ENTRIES(X) \
    X(show)                             \
    X(move)                             \
    X(erase)                            \
    X(clearQueue)                       \
    X(applyPictureEffectRange)          \
    X(pictureInformation)               \
    X(pictureText)
ENGINE_LINK_RECORD(ScriptPictureLinksRecord, SCRIPT_PICTURE_LINKS_ENTRIES)
extern ScriptPictureLinksRecord ScriptPictureLinks;
