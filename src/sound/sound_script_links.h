// Fills the sound manager's links of the scripts at the engine's start.
#pragma once

void ConnectScriptSoundLinks();
