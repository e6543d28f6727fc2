// Download command: starts a network download of a file or a text, and may
// make the interpreter wait for its end.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct EventCommand;
class Game_EventInterpreter;

// A download as the command hands it to the download subsystem.
struct DownloadCommandOrder {
    // Map event, common event and map of the command: the received text's
    // codes are expanded for them.
    std::array<int32_t, 3> owner{};
    std::string url;
    std::string writtenUrl;  // the URL as the command holds it, codes unexpanded
    std::string output;
    bool textOnly = false;
    int32_t target = 0;  // string variable of the received text; 0 or less: none
    int32_t* busy = nullptr;
    bool post = false;
    std::string body;
    bool convertText = true;  // the received text is in the game's code page
};

// Download (260).
bool CmdDownload(Game_EventInterpreter& interpreter, const EventCommand& command);
