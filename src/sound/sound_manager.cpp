#include "sound/sound_manager.h"

#include "base/paths.h"
#include "platform/snd.h"
#include "platform/sys.h"
#include "save/system_state.h"

SoundManager::~SoundManager() {
    for (auto& names : SoundFileHandles)
        names.clear();
    Snd_DeleteAll();
}

// Decoding and mixing arrive with the sound subsystem; playing records the
// current BGM and BGS so that scripts and the scene rebuild see them.
void SoundManager::Play(int32_t kind, int32_t number, int32_t, int32_t, int32_t) {
    if (kind == 0) SystemState.BgmNumber = number;
    if (kind == 1) SystemState.BgsNumber = number;
}

void SoundManager::Update() {}
void SoundManager::SizeSoundLists() {}

void SoundManager::LoadSoundFile(int32_t kind, int32_t row, const std::string& fileName) {
    if (kind < 0 || kind > 2) return;
    auto& names = SoundFileHandles[kind == 2 ? 1 : 0];
    auto found = names.find(DataFolderName + fileName);
    SoundHandles[kind][row] = found == names.end() ? 0 : found->second;
}

void SoundManager::ReleaseSounds(bool all) {
    if (!all) return;
    for (auto& kind : SoundHandles) {
        for (const auto& [number, handle] : kind)
            if (handle > 0) Sys_DeleteHandle(handle);
        kind.clear();
    }
}

void SoundManager::StopSe(int32_t) {}
