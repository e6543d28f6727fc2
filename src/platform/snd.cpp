#include "platform/snd.h"

// The mixer does not exist yet: a live sound handle accepts the setting.
int Snd_SetFrequency(KitHandle handle, int) {
    return platform::Handles_GetRaw(handle, HandleKind::Sound) ? 0 : -1;
}

int Snd_DeleteAll() {
    if (!platform::Handles_IsRunning()) return -1;
    platform::Handles_DeleteAll(HandleKind::Sound);
    return 0;
}
