// Fills the message and choice commands' links at the engine's start: the
// windows of the scene.
#pragma once

void ConnectScriptMessageLinks();
