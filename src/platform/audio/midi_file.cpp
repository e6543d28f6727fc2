/*
 * Parses a standard MIDI file into one tick-ordered event list and a tempo map, and converts
 * between ticks and microseconds with that map. A bounds-checked Cursor walks each track chunk;
 * readTrack turns its bytes into channel events tagged with their track number, collects tempo
 * changes and raises the song's end tick. MidiFile_Parse merges all tracks by tick and then track,
 * takes the first controller-111 event as the loop tick, and gives each tempo change the
 * microsecond time at which it starts. The lookups binary-search that tempo list, which Parse
 * leaves sorted and starting at tick 0.
 */
#include "platform/audio/midi_file.h"

#include <algorithm>
#include <cstring>

#include "base/size_limits.h"

namespace platform {
namespace {

constexpr uint8_t kLoopController = 111;

uint32_t rd32be(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

struct Cursor {
    const uint8_t* p;
    size_t left;
    bool byte(uint8_t* out) {
        if (left == 0) return false;
        *out = *p++;
        --left;
        return true;
    }
    bool skip(size_t n) {
        if (n > left) return false;
        p += n;
        left -= n;
        return true;
    }
    // Reads at most four bytes of seven bits each, a set high bit meaning another byte follows:
    // 0x81 0x00 gives 128. A fourth byte that still has the high bit set fails the read.
    bool varLength(uint32_t* out) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!byte(&b)) return false;
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) {
                *out = value;
                return true;
            }
        }
        return false;
    }
};

struct TrackEvent {
    MidiEvent event;
    int track;
};

// The cursor is taken by value, so each track is read from its own copy. A data byte in the status
// position reuses the last channel status (running status); meta and system exclusive events leave
// that status as it was.
bool readTrack(Cursor c, int track, std::vector<TrackEvent>& out, std::vector<MidiTempoChange>& tempo,
               int64_t* endTick) {
    int64_t tick = 0;
    uint8_t running = 0;
    while (c.left > 0) {
        uint32_t delta;
        if (!c.varLength(&delta)) return false;
        tick += delta;
        if (tick > kMaxMidiTick) return false;
        uint8_t status;
        if (!c.byte(&status)) return false;
        if (status == 0xFF) {
            uint8_t type;
            uint32_t length;
            if (!c.byte(&type) || !c.varLength(&length) || length > c.left) return false;
            if (type == 0x51 && length == 3) {
                // The tempo is three big-endian bytes of microseconds per quarter note; a zero
                // tempo is dropped.
                const int64_t us = (int64_t{c.p[0]} << 16) | (int64_t{c.p[1]} << 8) | c.p[2];
                if (us > 0) tempo.push_back({tick, us, 0});
            }
            // This skip cannot fail, since length was checked against what is left. The
            // end-of-track event's tick also counts toward the song's end.
            c.skip(length);
            *endTick = std::max(*endTick, tick);
            if (type == 0x2F) return true;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length;
            if (!c.varLength(&length) || !c.skip(length)) return false;
            continue;
        }
        uint8_t data1;
        if (status < 0x80) {
            if (running == 0) return false;
            data1 = status;
            status = running;
        } else {
            if (status >= 0xF0) return false;
            running = status;
            if (!c.byte(&data1)) return false;
        }
        uint8_t data2 = 0;
        const uint8_t kind = status & 0xF0;
        // Program change and channel pressure carry one data byte; every other channel message
        // carries two.
        if (kind != 0xC0 && kind != 0xD0 && !c.byte(&data2)) return false;
        out.push_back(
            {{tick, status, static_cast<uint8_t>(data1 & 0x7F), static_cast<uint8_t>(data2 & 0x7F)}, track});
        *endTick = std::max(*endTick, tick);
    }
    return true;
}

}  // namespace

bool MidiFile_Parse(const uint8_t* bytes, size_t size, MidiSong* song) {
    *song = MidiSong{};
    if (!bytes || size < 14 || std::memcmp(bytes, "MThd", 4) != 0) return false;
    const uint32_t headerLength = rd32be(bytes + 4);
    if (headerLength < 6 || headerLength > size - 8) return false;
    const int trackCount = (bytes[10] << 8) | bytes[11];
    const int division = (bytes[12] << 8) | bytes[13];
    // A set top bit means timecode division, whose high byte is the negated frame rate. For
    // example, 0xE728 gives 256 - 0xE7 = 25 frames and 40 ticks per frame, so a quarter is 1000
    // ticks fixed at one second and each tick is one millisecond.
    if (division & 0x8000) {
        // Frames per second × ticks per frame: one quarter is held at a fixed second.
        const int fps = 256 - (division >> 8);
        const int perFrame = division & 0xFF;
        if (fps <= 0 || perFrame <= 0) return false;
        song->ticksPerQuarter = fps * perFrame;
        song->tempo.push_back({0, 1000000, 0});
    } else {
        if (division == 0) return false;
        song->ticksPerQuarter = division;
    }
    std::vector<TrackEvent> events;
    std::vector<MidiTempoChange> tempo = song->tempo;
    size_t offset = 8 + headerLength;
    // Chunks not named MTrk are stepped over by their length. A chunk whose header would run past
    // the end stops the loop without failing.
    for (int track = 0; track < trackCount && offset + 8 <= size; ++track) {
        const uint32_t length = rd32be(bytes + offset + 4);
        if (length > size - offset - 8) return false;
        if (std::memcmp(bytes + offset, "MTrk", 4) == 0) {
            if (!readTrack(Cursor{bytes + offset + 8, length}, track, events, tempo, &song->endTick))
                return false;
        }
        offset += 8 + length;
    }
    // Events sharing a tick come out in track order, and events from one track keep their file
    // order.
    std::stable_sort(events.begin(), events.end(), [](const TrackEvent& a, const TrackEvent& b) {
        if (a.event.tick != b.event.tick) return a.event.tick < b.event.tick;
        return a.track < b.track;
    });
    song->events.reserve(events.size());
    for (const TrackEvent& e : events) {
        song->events.push_back(e.event);
        if (song->loopTick < 0 && (e.event.status & 0xF0) == 0xB0 && e.event.data1 == kLoopController)
            song->loopTick = e.event.tick;
    }
    std::stable_sort(tempo.begin(), tempo.end(),
                     [](const MidiTempoChange& a, const MidiTempoChange& b) { return a.tick < b.tick; });
    // Without a tempo at tick 0, the song starts at 500000 microseconds per quarter.
    if (tempo.empty() || tempo.front().tick != 0) tempo.insert(tempo.begin(), {0, 500000, 0});
    // Start times accumulate. At 480 ticks per quarter and 500000 microseconds per quarter, a
    // change at tick 960 starts at 1000000 microseconds.
    for (size_t i = 1; i < tempo.size(); ++i) {
        const MidiTempoChange& before = tempo[i - 1];
        tempo[i].microsecondsAt = before.microsecondsAt + (tempo[i].tick - before.tick) *
                                                              before.microsecondsPerQuarter /
                                                              song->ticksPerQuarter;
    }
    song->tempo = std::move(tempo);
    return true;
}

namespace {
const MidiTempoChange& tempoAtTick(const MidiSong& song, double tick) {
    auto it =
        std::upper_bound(song.tempo.begin(), song.tempo.end(), tick,
                         [](double t, const MidiTempoChange& c) { return t < static_cast<double>(c.tick); });
    // A tick before the first change, which can only be negative, takes the first tempo.
    return it == song.tempo.begin() ? song.tempo.front() : *(it - 1);
}
}  // namespace

int64_t MidiFile_TickToMicroseconds(const MidiSong& song, double tick) {
    const MidiTempoChange& c = tempoAtTick(song, tick);
    return c.microsecondsAt +
           static_cast<int64_t>((tick - c.tick) * c.microsecondsPerQuarter / song.ticksPerQuarter);
}

double MidiFile_MicrosecondsToTick(const MidiSong& song, int64_t microseconds) {
    auto it = std::upper_bound(song.tempo.begin(), song.tempo.end(), microseconds,
                               [](int64_t us, const MidiTempoChange& c) { return us < c.microsecondsAt; });
    const MidiTempoChange& c = it == song.tempo.begin() ? song.tempo.front() : *(it - 1);
    // This inverts MidiFile_TickToMicroseconds within the tempo segment that holds the given time.
    return c.tick + static_cast<double>(microseconds - c.microsecondsAt) * song.ticksPerQuarter /
                        c.microsecondsPerQuarter;
}

int64_t MidiFile_TempoAt(const MidiSong& song, double tick) {
    return tempoAtTick(song, tick).microsecondsPerQuarter;
}

}  // namespace platform
