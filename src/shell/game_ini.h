// Settings of the player's "Game.ini" that other subsystems read.
#pragma once

#include <string>

extern std::string Proxy;
extern std::string ProxyPort;
