// Fills the map's entries of the script world: the current map, its events
// and the characters that scripts name by number.
#pragma once

void ConnectMapToScripts();
