// Fills the download's link of the scripts at the engine's start: the
// download command starts its transfers through it.
#pragma once

void ConnectScriptDownloadLinks();
