#include "sound/midi_player.h"

MidiPlayer& MidiPlayer::Instance() {
    static MidiPlayer player;
    return player;
}

// No MIDI library is bound yet: it counts as missing, and the calls that
// need it do nothing.
int32_t MidiPlayer::Load() {
    return loaded_ ? 0 : 1;
}
void MidiPlayer::OpenDevice(int32_t) {}
void MidiPlayer::Stop() {}
void MidiPlayer::ClearList() {}

void MidiPlayer::SetMasterTempo(double factor) {
    masterTempo_ = factor;
}
