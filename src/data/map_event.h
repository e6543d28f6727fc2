// An event placed on a map, with its pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/event_page.h"

struct MapEvent {
    int32_t id = -1;
    std::string name;
    std::u16string nameWide;
    int32_t x = 0;
    int32_t y = 0;
    int32_t pageCount = 1;
    std::vector<uint8_t> extraBytes;
    std::vector<EventPage> pages = std::vector<EventPage>(1);

    // The copy the map's running events are built with.
    void Assign(const MapEvent& other) { *this = other; }
    // Reads the event in place from DataReader; damaged data throws the
    // loaders' integer exception.
    bool Read();
};
