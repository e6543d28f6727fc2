// Fills the download's entry of the script world: the download command starts
// its transfers through it.
#pragma once

void ConnectDownloadToScripts();
