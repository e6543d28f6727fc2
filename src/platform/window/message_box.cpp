#include "platform/window/message_box.h"

#include <string>

#include "platform/backend/backend.h"

MessageBoxResult ShowMessageBox(const char* utf8Text, const char* utf8Caption, MessageBoxButtons buttons) {
    return platform::Backend_ShowMessageBox(utf8Caption ? utf8Caption : "", utf8Text ? utf8Text : "",
                                            buttons);
}
