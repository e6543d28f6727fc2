// The operations of the string command that reach outside the variables:
// reading a text file or answering a "<<...>>" question about the game (5),
// writing a text file (6), listing a folder (7) and reading a file as Base64
// (14). Every path is relative to the game folder and passes the one path
// guard; a refused path never reaches the file system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct EventCommand;
class Game_EventInterpreter;

// The result text for the command's ending, or none when the command ends
// without storing anything.
std::optional<std::string> ReadTextFileOrInformation(Game_EventInterpreter& interpreter,
                                                     const EventCommand& command, const std::string& source);
// Writes `content` to the file that `name` names. The command never stores.
void WriteTextFile(const EventCommand& command, const std::string& name, const std::string& content);
std::optional<std::string> ListFolder(const std::string& source);
std::optional<std::string> ReadFileAsBase64(const std::string& source);
// The length in milliseconds of a sound file given by its path; -1 when it
// cannot be loaded.
int32_t SoundFileLength(const std::string& path);
