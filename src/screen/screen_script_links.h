// Fills the screen's links of the scripts at the engine's start: tone, flash,
// transitions, the frozen screen and the screen mask, and the hold of a
// transition on scripts.
#pragma once

void ConnectScriptScreenLinks();
