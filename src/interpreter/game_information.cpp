/*
 * Holds the one shared set of answerer pointers, each null until a subsystem fills it in.
 */
#include "interpreter/game_information.h"

GameInformationSources GameInformation;
