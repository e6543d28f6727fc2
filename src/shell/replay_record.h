// The recorded logical input of every poll as run-length entries, with the
// generator state it began from, and its playback.
#pragma once

#include <cstdint>
#include <vector>

struct ReplayRecord {
    uint8_t lastState = 0;
    int32_t runLength = 0;
    std::vector<uint8_t> codes;
    std::vector<int32_t> values;
    int32_t readIndex = 0;
    int32_t playedFrames = 0;

    // Empty, then the seed entry (250, current generator state).
    ReplayRecord();

    void AddFrame(uint8_t state);
    // Plays one poll from the global record into the eight flags.
    static void PlaybackStep(bool* up, bool* down, bool* left, bool* right, bool* decide, bool* cancel,
                             bool* sub, bool* fourth);
    // Reads the replay section from SaveBuffer. False on an over-read or on a
    // damaged count (0, negative, or more entries than bytes left).
    bool ReadFromSave();
    // Writes the section; the engine's own saves carry none (a single 0).
    void WriteToSave(bool withRecord) const;
};

enum : uint8_t {
    kReplayRunMax = 240,
    kReplaySeedEntry = 250,
    kReplaySeedCheck = 251,
};

extern ReplayRecord GlobalReplayRecord;
extern bool ReplayPlaying;
extern bool ReplayEnded;
