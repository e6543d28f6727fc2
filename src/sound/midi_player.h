// The wrapper of the outside MIDI library.
#pragma once

class MidiPlayer {
  public:
    static MidiPlayer& Instance();
    // 1.0 is the normal speed.
    void SetMasterTempo(double factor);
    double MasterTempo() const { return masterTempo_; }

  private:
    double masterTempo_ = 1.0;
};
