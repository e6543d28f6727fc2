// Modal message boxes. Every box is printed on standard error as it is shown;
// headless it is answered OK.
#pragma once

#include "platform/backend/desktop_types.h"

MessageBoxResult ShowMessageBox(const char* utf8Text, const char* utf8Caption,
                                MessageBoxButtons buttons = MessageBoxButtons::Ok);
