// Text files the engine writes for the player (the saved debug log, texts a
// script writes).
#pragma once

#include <string>

// Writes a UTF-8 text with CR LF line ends; a relative path lies in the game
// folder. False after showing the failure box.
bool WriteTextFile(const std::string& text, const std::string& path);
