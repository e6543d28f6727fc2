// The test-play reload of the edited data (F11): common events, the system
// and user databases and the tile sets are read again, the sound and the
// running events start afresh and the current map is set up again from its
// file, without leaving the running game.
#pragma once

// Reads the data again; the variable database, the variables, the pictures,
// the party and the map's scroll position stay as they were.
void ReloadGameData();
