// The shell's side of saving and loading: the replay record, the input
// permissions and the program's end (save/save_links.h).
#pragma once

#include <cstdint>
#include <vector>

struct SystemStateRecord;

bool SaveLinkReplayPlaying();
bool SaveLinkReadReplaySection();
void SaveLinkUseReplaySection(const std::vector<uint8_t>& section, bool restart);
void SaveLinkRestoreInputPermissions(const SystemStateRecord& state);
// The save command stores the input permissions in the live SystemState.
void SaveLinkStoreKeySettings();
void SaveLinkEndProgram();
