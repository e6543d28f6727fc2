// Fills the map's links of the scripts at the engine's start: the map and its
// events, its tiles, its view and the characters on it.
#pragma once

void ConnectScriptMapLinks();
void ConnectScriptTileLinks();
void ConnectScriptMapViewLinks();
void ConnectScriptCharacterLinks();
