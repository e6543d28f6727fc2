// Connects what the string, key-input and system control commands reach
// above the interpreter: the text-input field, the map's names and images,
// the input of the frame and its simulation, the restart and the map
// setting table.
#pragma once

void ConnectCommandWorld();
