// What the sound commands reach in the sound manager. It fills them at the
// engine's start (shell/start_links.h); until then nothing plays.
#pragma once

#include <cstdint>
#include <string>

#include "base/link_record.h"

// Kinds 0 BGM, 1 BGS, 2 SE.
struct ScriptSoundLinksRecord {
    void (*playSound)(int32_t kind, int32_t number, int32_t fade, int32_t start,
                      int32_t seId) = [](int32_t, int32_t, int32_t, int32_t, int32_t) {};
    // The row to play next, -1 for a bad name, -10 when nothing is left to play.
    int32_t (*playSoundByName)(int32_t kind, int32_t fade, int32_t loopOrShift, int32_t volume, int32_t tempo,
                               int32_t start, const std::string& name) =
        [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const std::string&) { return -10; };
    void (*loadSound)(int32_t kind, int32_t number) = [](int32_t, int32_t) {};
    void (*unloadSound)(int32_t kind, int32_t number) = [](int32_t, int32_t) {};
    // Releases the sounds that are neither playing nor queued.
    void (*releaseIdleSounds)() = [] {};
    // Lets go of the sounds that nothing plays or waits for, as a sound load
    // that finds the total of sounds held full does; true when any went.
    bool (*makeSoundRoom)() = [] { return false; };
};
#define SCRIPT_SOUND_LINKS_ENTRIES(X) \
    X(playSound)                      \
    X(playSoundByName)                \
    X(loadSound)                      \
    X(unloadSound)                    \
    X(releaseIdleSounds)              \
    X(makeSoundRoom)
ENGINE_LINK_RECORD(ScriptSoundLinksRecord, SCRIPT_SOUND_LINKS_ENTRIES)
extern ScriptSoundLinksRecord ScriptSoundLinks;
