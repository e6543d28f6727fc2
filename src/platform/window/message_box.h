// Modal message boxes. Headless: printed to stderr and answered OK.
#pragma once

#include "platform/backend/desktop_types.h"

MessageBoxResult ShowMessageBox(const char* utf8Text, const char* utf8Caption,
                                MessageBoxButtons buttons = MessageBoxButtons::Ok);
