#include "shell/game_ini.h"

std::string Proxy;
std::string ProxyPort;
