// The demo game that scripts/play writes and plays when it is given no game
// folder: a small tour of what the engine plays, made only of our own data,
// generated images and generated sounds.
#pragma once

#include <string>

// Writes the whole game into the folder (ending in "/").
void WriteDemoGame(const std::string& folder);
