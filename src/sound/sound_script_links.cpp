#include "sound/sound_script_links.h"

#include "interpreter/script_world.h"
#include "sound/sound_manager.h"

void ConnectSoundToScripts() {
    World.playSound = [](int32_t kind, int32_t number, int32_t fade, int32_t start, int32_t seId) {
        GlobalSoundManager.Play(kind, number, fade, start, seId);
    };
    World.playSoundByName = [](int32_t kind, int32_t fade, int32_t loopOrShift, int32_t volume, int32_t tempo,
                               int32_t start, const std::string& name) {
        return GlobalSoundManager.PlayByName(kind, fade, loopOrShift, volume, tempo, start, name);
    };
    World.loadSound = [](int32_t kind, int32_t number) { GlobalSoundManager.LoadSound(kind, number); };
    World.unloadSound = [](int32_t kind, int32_t number) { GlobalSoundManager.UnloadSound(kind, number); };
    World.releaseIdleSounds = [] { GlobalSoundManager.ReleaseSounds(false); };
}
