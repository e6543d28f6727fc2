// Fills the map's entries of the screen commands' world: shake, scroll, zoom
// and the character effects.
#pragma once

void ConnectMapEffectsToScripts();
