// Fills the pictures' links of the scripts at the engine's start: the picture
// command, the picture effects of the effect command, and the picture
// information and text.
#pragma once

void ConnectScriptPictureLinks();
