// Connects the sound manager to the scripts' entries at start-up.
#pragma once

void ConnectSoundToScripts();
