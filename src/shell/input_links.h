// Fills what the layers below reach of the shell's input at the engine's
// start: the key-input commands' input of the frame, its simulation and
// switches, the string command's text-input field, and the input that the
// message windows and the picture information read.
#pragma once

void ConnectScriptInputLinks();
void ConnectScriptTextInputLinks();
void ConnectScreenShellLinks();
