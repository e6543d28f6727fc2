// Text files the engine writes for the player (the saved debug log).
#pragma once

#include <string>

// Writes a UTF-8 text with CR LF line ends; a relative path lies in the game
// folder. False after showing the failure box, at every failure.
bool WriteTextFile(const std::string& text, const std::string& path);
