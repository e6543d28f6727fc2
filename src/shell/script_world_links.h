// Connects the interpreter to the subsystems above it at start-up.
#pragma once

void ConnectScriptWorld();
