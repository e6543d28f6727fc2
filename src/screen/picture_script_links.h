// Fills the pictures' entries of the script worlds: the picture command, the
// picture effects of the effect command and the picture information of the
// variable operation+ command.
#pragma once

void ConnectPicturesToScripts();
