#include "sound/midi_player.h"

MidiPlayer& MidiPlayer::Instance() {
    static MidiPlayer player;
    return player;
}

// No MIDI library is bound yet; the tempo is kept for when one is.
void MidiPlayer::SetMasterTempo(double factor) {
    masterTempo_ = factor;
}
