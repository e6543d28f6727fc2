// Fills the screen's entries of the screen commands' world: tone, flash,
// transitions and the screen mask, and the hold of a transition on scripts.
#pragma once

void ConnectScreenToScripts();
