// Standard MIDI files read into one time-ordered list of channel events with
// their tempo map. Every count and length is checked against the bytes left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct MidiEvent {
    int64_t tick = 0;
    uint8_t status = 0;  // channel message status byte (0x80-0xEF)
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

struct MidiTempoChange {
    int64_t tick = 0;
    int64_t microsecondsPerQuarter = 500000;
    int64_t microsecondsAt = 0;  // time of the change from the start of the song
};

struct MidiSong {
    int ticksPerQuarter = 480;
    std::vector<MidiEvent> events;  // ordered by tick, then by track and file order
    std::vector<MidiTempoChange> tempo;
    int64_t endTick = 0;
    // The first controller 111, the loop marker; -1 when the song has none.
    int64_t loopTick = -1;
};

// False for a file that is no standard MIDI file or is damaged.
bool MidiFile_Parse(const uint8_t* bytes, size_t size, MidiSong* song);
int64_t MidiFile_TickToMicroseconds(const MidiSong& song, double tick);
double MidiFile_MicrosecondsToTick(const MidiSong& song, int64_t microseconds);
// The tempo in force at a tick, in microseconds per quarter note.
int64_t MidiFile_TempoAt(const MidiSong& song, double tick);

}  // namespace platform
