// Modal message boxes. Headless: printed to stderr and answered OK.
#pragma once

enum class MessageBoxButtons { Ok, OkCancel, YesNo };
enum class MessageBoxResult { Ok, Cancel, Yes, No };

MessageBoxResult ShowMessageBox(const char* utf8Text, const char* utf8Caption,
                                MessageBoxButtons buttons = MessageBoxButtons::Ok);
