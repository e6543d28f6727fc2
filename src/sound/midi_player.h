// The wrapper of the outside MIDI library.
#pragma once

#include <cstdint>

class MidiPlayer {
  public:
    static MidiPlayer& Instance();
    // 1 when the library is missing, 0 when it is loaded (or was before).
    int32_t Load();
    // Opens the library's MIDI device; start-up passes -1 or -1100.
    void OpenDevice(int32_t device);
    // Nothing while the library is not loaded.
    void Stop();
    void ClearList();
    // 1.0 is the normal speed.
    void SetMasterTempo(double factor);
    double MasterTempo() const { return masterTempo_; }

  private:
    double masterTempo_ = 1.0;
    bool loaded_ = false;
};
