// The switch of a headless run that the game-folder files read; headless.h
// hands it on to tests with the rest of the headless controls.
#pragma once

namespace platform {

// What GameFiles_EveryFileExecutable answers for every folder: 1 as on a FAT
// drive, 0 as on a file system that keeps each file's mode; -1 the real answer.
void Headless_SetEveryFileExecutable(int answer);

}  // namespace platform
