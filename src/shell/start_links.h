// Connects, at the engine's start, the interpreter's links into the levels
// above it (the scene, the map, the pictures), which begin unconnected so
// that the interpreter's own tests run against an engine without them.
#pragma once

void ConnectStartLinks();
