// Where in the game's scripts the running command is, for error texts.
#pragma once

#include <string>

std::string ErrorLocationText();
