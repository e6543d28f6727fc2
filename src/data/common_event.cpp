#include "data/common_event.h"

std::vector<CommonEvent> CommonEventList(1);
