// The shell's side of the event commands' reach into it
// (commands/command_shell_links.h): the input, the text field, the message
// window, the end and restart of the program and the game's
// information items. The globals table connects it in its row.
#pragma once

#include "commands/command_shell_links.h"

CommandShellLinksRecord ConnectedCommandShellLinks();
