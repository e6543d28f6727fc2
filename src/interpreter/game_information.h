// What the string command asks of the subsystems above the interpreter (the
// map, the sound manager). They fill these in at start-up; a question
// without its answerer gets the answer for a missing thing.
#pragma once

#include <cstdint>
#include <string>

class Game_EventInterpreter;

struct GameInformationSources {
    // The ID of the current map's event of that name (the last one in the
    // map's event list); -1 when there is none.
    int32_t (*mapEventIdByName)(const std::string& name) = nullptr;
    // The name of the current map's event of that ID; "<<NotFound>>" when none.
    std::string (*mapEventNameById)(int32_t id) = nullptr;
    // The current map's tile image 0 (the tile set) to 31 (autotiles).
    std::string (*tileFileName)(int32_t index) = nullptr;
    // The chip file name of the character that the number names for the
    // interpreter (-2 to -7 the party, 0 and up map events), each overlay's
    // name after a line feed; "<TILE>n" for an event drawn as tile n - 32;
    // "<<NotFound>>" when there is no such character.
    std::string (*characterFileNames)(Game_EventInterpreter& interpreter, int32_t number) = nullptr;
    // The length in milliseconds of a sound file given by its path; -1 when
    // it cannot be loaded.
    int32_t (*soundLength)(const std::string& path) = nullptr;
};

extern GameInformationSources GameInformation;
