/*
 * Points the script interpreter's sound links at the global sound manager, each lambda passing its
 * arguments on unchanged. The results of load and unload are dropped. releaseIdleSounds releases
 * only sounds that are neither playing nor queued, while makeSoundRoom reports whether
 * ReleaseIdleSounds let a sound go.
 */
#include "sound/sound_script_links.h"

#include "interpreter/script_sound_links.h"
#include "sound/sound_manager.h"

void ConnectScriptSoundLinks() {
    ScriptSoundLinks = {
        .playSound = [](int32_t kind, int32_t number, int32_t fade, int32_t start,
                        int32_t seId) { GlobalSoundManager.Play(kind, number, fade, start, seId); },
        .playSoundByName =
            [](int32_t kind, int32_t fade, int32_t loopOrShift, int32_t volume, int32_t tempo, int32_t start,
               const std::string& name) {
                // Returns the spare row to play next, -1 for a bad name, or kNothingLeftToPlay.
                return GlobalSoundManager.PlayByName(kind, fade, loopOrShift, volume, tempo, start, name);
            },
        .loadSound = [](int32_t kind, int32_t number) { GlobalSoundManager.LoadSound(kind, number); },
        .unloadSound = [](int32_t kind, int32_t number) { GlobalSoundManager.UnloadSound(kind, number); },
        .releaseIdleSounds = [] { GlobalSoundManager.ReleaseSounds(false); },
        .makeSoundRoom = [] { return GlobalSoundManager.ReleaseIdleSounds(); }};
}
