// Connects, at the engine's start, the links that begin unconnected so that
// the interpreter's own tests run against an engine without the subsystems
// above it: the scripts' links and the screen's reach into the shell's input.
#pragma once

void ConnectStartLinks();
