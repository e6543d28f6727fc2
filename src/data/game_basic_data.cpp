#include "data/game_basic_data.h"

GameBasicData LoadedBasicData;
