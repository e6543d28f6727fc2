/*
 * Gives the save code the shell's replay record, its input permissions and the program's end. The
 * seven button permissions of the two sets are kept in ButtonEnable as interleaved pairs, one
 * layout shared by store and restore.
 */
#include "shell/save_shell_links.h"

#include "base/save_buffer.h"
#include "shell/input_state.h"
#include "shell/replay_record.h"
#include "shell/shutdown.h"
#include "state/system_state.h"

namespace {

// The key-input command's buttons 1 to 7 in the input state's order.
bool* firstFlag(InputStateRecord& s, int button) {
    // button is 0 to 6 here, decide first.
    bool* flags[7] = {&s.enableDecide, &s.enableCancel, &s.enableSub, &s.enableDown,
                      &s.enableLeft,   &s.enableRight,  &s.enableUp};
    return flags[button];
}

bool* secondFlag(InputStateRecord& s, int button) {
    bool* flags[7] = {&s.playerEnableDecide, &s.playerEnableCancel, &s.playerEnableSub, &s.playerEnableDown,
                      &s.playerEnableLeft,   &s.playerEnableRight,  &s.playerEnableUp};
    return flags[button];
}

void storeInputPermissions(SystemStateRecord& state) {
    for (int b = 0; b < 7; ++b) {
        // Button 3 (down) fills ButtonEnable[6] from the key-input set and [7] from the player
        // set.
        state.ButtonEnable[static_cast<size_t>(2 * b)] = *firstFlag(InputState, b) ? 1 : 0;
        state.ButtonEnable[static_cast<size_t>(2 * b + 1)] = *secondFlag(InputState, b) ? 1 : 0;
    }
    state.KeyEnable = InputState.acceptKeys;
    state.MouseEnable1 = InputState.enableMouse ? 1 : 0;
    state.MouseEnable2 = InputState.enablePad ? 1 : 0;
}

}  // namespace

bool SaveLinkReplayPlaying() {
    return ReplayPlaying;
}

bool SaveLinkReadReplaySection() {
    // Read into a scratch record only to move SaveBuffer past the section; the global record is
    // untouched.
    ReplayRecord scratch;
    return scratch.ReadFromSave();
}

void SaveLinkUseReplaySection(const std::vector<uint8_t>& section, bool restart) {
    // SaveBuffer is kept and put back, so reading the section's bytes leaves the outer read where
    // it stood.
    const SaveBufferRecord kept = SaveBuffer;
    SaveBuffer.BeginRead(section.data(), static_cast<int32_t>(section.size()), true);
    GlobalReplayRecord.ReadFromSave();
    // Playback starts from the first entry; only a restart makes the replay play.
    GlobalReplayRecord.readIndex = 0;
    SaveBuffer = kept;
    if (!restart) return;
    ReplayPlaying = true;
    ReplayEnded = false;
}

// The inverse of storeInputPermissions; any nonzero slot counts as enabled.
void SaveLinkRestoreInputPermissions(const SystemStateRecord& state) {
    for (int b = 0; b < 7; ++b) {
        *firstFlag(InputState, b) = state.ButtonEnable[static_cast<size_t>(2 * b)] != 0;
        *secondFlag(InputState, b) = state.ButtonEnable[static_cast<size_t>(2 * b + 1)] != 0;
    }
    InputState.acceptKeys = state.KeyEnable;
    InputState.enableMouse = state.MouseEnable1 != 0;
    InputState.enablePad = state.MouseEnable2 != 0;
}

void SaveLinkStoreKeySettings() {
    storeInputPermissions(SystemState);
}

void SaveLinkEndProgram() {
    ShutdownAndExit(0);
}
