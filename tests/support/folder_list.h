// What the string command's folder list gives a game, read back by a test.
#pragma once

#include <string>
#include <vector>

// The names of a list, one a line, sorted.
std::vector<std::string> FolderListNames(const std::string& list);
