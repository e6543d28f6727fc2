// Connects the message and choice commands of the scripts to the windows of
// the scene, and the windows to the frame's input.
#pragma once

void ConnectMessageWorld();
