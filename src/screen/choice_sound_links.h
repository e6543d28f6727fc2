// What the choice window reaches in the sound beside it: the system sounds
// of its cursor, decision and cancel. The globals table
// (shell/engine_globals.h) connects it; unconnected, the window is silent.
#pragma once

#include <cstdint>

#include "base/link_record.h"

struct ChoiceSoundLinksRecord {
    // Plays a sound effect of the sound list; nothing for a row without a file.
    void (*playSystemSe)(int32_t number) = [](int32_t) {};
};
#define CHOICE_SOUND_LINKS_ENTRIES(X) X(playSystemSe)
ENGINE_LINK_RECORD(ChoiceSoundLinksRecord, CHOICE_SOUND_LINKS_ENTRIES)
extern ChoiceSoundLinksRecord ChoiceSoundLinks;
