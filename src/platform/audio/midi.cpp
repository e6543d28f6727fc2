#include "platform/audio/midi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "platform/audio/midi_file.h"
#include "platform/audio/sound_mixer.h"
#include "platform/files/log.h"
#include "platform/libraries/fluidsynth_library.h"

using platform::MidiSong;

namespace {

constexpr int kDrumChannel = 9;
constexpr float kBaseGain = 0.8f;

struct Sequencer {
    std::string soundFontPath;
    bool loaded = false;
    // The device is open; the synthesizer is made when the first song plays.
    bool deviceOpen = false;
    const FluidSynthLibrary* fluid = nullptr;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::map<int, std::shared_ptr<const MidiSong>> lists;
    std::shared_ptr<const MidiSong> song;
    size_t next = 0;
    double tick = 0;
    bool playing = false;
    bool paused = false;
    bool loop = false;
    double tempoFactor = 1.0;
    int keyShift = 0;
    // Applied to the synthesizer's output, so that silence also silences the reverb's tail.
    float masterGain = 1.0f;
    std::vector<float> scratch = std::vector<float>(static_cast<size_t>(platform::kMixSlice) * 2);
};

Sequencer& sequencer() {
    // Never destroyed: the mixer may still call in at exit.
    static Sequencer& s = *new Sequencer();
    return s;
}

void quietLog(int, const char*, void*) {}

void dispatch(Sequencer& s, const platform::MidiEvent& e, bool notes) {
    const int channel = e.status & 0x0F;
    int key = e.data1;
    const uint8_t kind = e.status & 0xF0;
    if (kind == 0x80 || kind == 0x90 || kind == 0xA0) {
        if (!notes) return;
        if (channel != kDrumChannel) key += s.keyShift;
        if (key < 0 || key > 127) return;
    }
    switch (kind) {
        case 0x80:
            s.fluid->fluid_synth_noteoff(s.synth, channel, key);
            break;
        case 0x90:
            if (e.data2 == 0) {
                s.fluid->fluid_synth_noteoff(s.synth, channel, key);
            } else {
                s.fluid->fluid_synth_noteon(s.synth, channel, key, e.data2);
            }
            break;
        case 0xA0:
            s.fluid->fluid_synth_key_pressure(s.synth, channel, key, e.data2);
            break;
        case 0xB0:
            s.fluid->fluid_synth_cc(s.synth, channel, e.data1, e.data2);
            break;
        case 0xC0:
            s.fluid->fluid_synth_program_change(s.synth, channel, e.data1);
            break;
        case 0xD0:
            s.fluid->fluid_synth_channel_pressure(s.synth, channel, e.data1);
            break;
        case 0xE0:
            s.fluid->fluid_synth_pitch_bend(s.synth, channel, (e.data2 << 7) | e.data1);
            break;
        default:
            break;
    }
}

void allNotesOff(Sequencer& s) {
    if (!s.synth) return;
    for (int channel = 0; channel < 16; ++channel)
        s.fluid->fluid_synth_all_notes_off(s.synth, channel);
}

// Jumps to a tick. From the top of the song the controllers and programs
// before it are replayed, so the song sounds as it would had it played there.
void seekTick(Sequencer& s, double target, bool replayState) {
    allNotesOff(s);
    const auto& events = s.song->events;
    size_t i = 0;
    while (i < events.size() && events[i].tick < target) {
        if (replayState) dispatch(s, events[i], false);
        ++i;
    }
    if (!replayState) {
        i = static_cast<size_t>(std::lower_bound(events.begin(), events.end(), target,
                                                 [](const platform::MidiEvent& e, double t) {
                                                     return static_cast<double>(e.tick) < t;
                                                 }) -
                                events.begin());
    }
    s.next = i;
    s.tick = target;
}

double ticksPerFrame(const Sequencer& s) {
    const double quarter = static_cast<double>(platform::MidiFile_TempoAt(*s.song, s.tick));
    return s.song->ticksPerQuarter * 1e6 / quarter / platform::Mixer_Rate() * s.tempoFactor;
}

// Frames until the next event is due (at least one), with the song's end handled.
int advanceSong(Sequencer& s, int maxFrames) {
    const MidiSong& song = *s.song;
    while (s.next < song.events.size() && song.events[s.next].tick <= s.tick)
        dispatch(s, song.events[s.next++], true);
    if (s.next >= song.events.size() && s.tick >= static_cast<double>(song.endTick)) {
        const int64_t loopTick = std::max<int64_t>(song.loopTick, 0);
        if (!s.loop || song.endTick <= loopTick) {
            s.playing = false;
            allNotesOff(s);
            return maxFrames;
        }
        seekTick(s, static_cast<double>(loopTick), false);
        while (s.next < song.events.size() && song.events[s.next].tick <= s.tick)
            dispatch(s, song.events[s.next++], true);
    }
    const double nextTick = s.next < song.events.size() ? static_cast<double>(song.events[s.next].tick)
                                                        : static_cast<double>(song.endTick);
    const double frames = std::ceil((nextTick - s.tick) / ticksPerFrame(s));
    return static_cast<int>(std::clamp(frames, 1.0, static_cast<double>(maxFrames)));
}

// Called by the mixer under its lock.
void renderMidi(float* mix, int frames) {
    Sequencer& s = sequencer();
    if (!s.synth) return;
    const bool running = s.playing && !s.paused && s.song;
    if (!running && s.fluid->fluid_synth_get_active_voice_count(s.synth) == 0) return;
    int done = 0;
    while (done < frames) {
        int n = frames - done;
        if (s.playing && !s.paused && s.song) n = advanceSong(s, n);
        s.fluid->fluid_synth_write_float(s.synth, n, s.scratch.data(), 0, 2, s.scratch.data(), 1, 2);
        for (int i = 0; i < n * 2; ++i)
            mix[done * 2 + i] += s.scratch[static_cast<size_t>(i)] * s.masterGain;
        if (s.playing && !s.paused && s.song) s.tick += n * ticksPerFrame(s);
        done += n;
    }
}

// Whether the file begins as a sound font does; *found says whether it opened.
bool looksLikeSoundFont(const std::string& path, bool* found) {
    FILE* f = std::fopen(path.c_str(), "rb");
    *found = f != nullptr;
    if (!f) return false;
    char header[12] = {};
    const size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    return n == sizeof header && std::memcmp(header, "RIFF", 4) == 0 &&
           std::memcmp(header + 8, "sfbk", 4) == 0;
}

void freeSynth(Sequencer& s) {
    if (s.synth) s.fluid->delete_fluid_synth(s.synth);
    if (s.settings) s.fluid->delete_fluid_settings(s.settings);
    s.synth = nullptr;
    s.settings = nullptr;
}

// The synthesizer at the mixer's rate, joined to the mix: 0, or 1 when the
// sound font cannot be read.
int makeSynth(Sequencer& s) {
    if (s.synth) return 0;
    if (!s.deviceOpen || !s.fluid) return 1;
    const FluidSynthLibrary& fluid = *s.fluid;
    fluid.fluid_set_log_function(FLUID_WARN, quietLog, nullptr);
    fluid.fluid_set_log_function(FLUID_INFO, quietLog, nullptr);
    fluid.fluid_set_log_function(FLUID_DBG, quietLog, nullptr);
    s.settings = fluid.new_fluid_settings();
    if (!s.settings) return 1;
    fluid.fluid_settings_setnum(s.settings, "synth.sample-rate", platform::Mixer_Rate());
    // The mixer's lock already keeps the synthesizer to one thread at a time.
    fluid.fluid_settings_setint(s.settings, "synth.threadsafe-api", 0);
    fluid.fluid_settings_setint(s.settings, "synth.chorus.active", 0);
    fluid.fluid_settings_setnum(s.settings, "synth.gain", kBaseGain);
    s.synth = fluid.new_fluid_synth(s.settings);
    if (!s.synth || fluid.fluid_synth_sfload(s.synth, s.soundFontPath.c_str(), 1) == FLUID_FAILED) {
        freeSynth(s);
        return 1;
    }
    platform::Mixer_SetExtraSource(renderMidi);
    return 0;
}

}  // namespace

bool Midi_Load(const std::string& soundFontPath) {
    Sequencer& s = sequencer();
    bool found = false;
    const bool soundFont = looksLikeSoundFont(soundFontPath, &found);
    // FluidSynth is opened here, when a game that uses MIDI starts, so that a
    // machine without it is told so at once and the game runs without MIDI
    // from its start; a game that does not use MIDI never opens it. It is
    // opened without a sound font too, so that the player learns at once all
    // that is missing: the game's box names a library of another system.
    const FluidSynthLibrary* fluid = FluidSynth_Library();
    if (!soundFont || !fluid) {
        const std::string line = "MIDI is off: sound font " + soundFontPath + ": " +
                                 (soundFont ? "read"
                                  : found   ? "not a sound font"
                                            : "not found") +
                                 "; FluidSynth " + OptionalLibrary_FileName(OptionalLibrary::FluidSynth) +
                                 ": " + (fluid ? "opened" : "not opened") + "\n";
        Log_Write(line.c_str());
        std::fputs(line.c_str(), stderr);
        return false;
    }
    s.fluid = fluid;
    s.soundFontPath = soundFontPath;
    s.loaded = true;
    return true;
}

int Midi_OpenDevice(int) {
    Sequencer& s = sequencer();
    if (!s.loaded) return 1;
    {
        auto lock = platform::Mixer_Lock();
        double rate = platform::Mixer_Rate();
        if (s.synth) s.fluid->fluid_settings_getnum(s.settings, "synth.sample-rate", &rate);
        if (s.deviceOpen && static_cast<int>(rate) == platform::Mixer_Rate()) return 0;
    }
    Midi_CloseDevice();
    s.deviceOpen = true;
    return 0;
}

int Midi_AddListFromMemory(const void* image, int64_t size, int list) {
    if (!image || size <= 0 || size > kMaxMidiFileBytes) return 1;
    // A song counts what its events hold in the total of sounds held.
    struct HeldSong {
        MidiSong song;
        platform::HeldSoundBytes held;
    };
    std::shared_ptr<HeldSong> holder;
    // A song that memory cannot hold is a song that cannot be read.
    try {
        holder = std::make_shared<HeldSong>();
        if (!platform::MidiFile_Parse(static_cast<const uint8_t*>(image), static_cast<size_t>(size),
                                      &holder->song))
            return 1;
    } catch (const std::bad_alloc&) {
        return 1;
    }
    const MidiSong& song = holder->song;
    const auto bytes = static_cast<int64_t>(song.events.capacity() * sizeof(platform::MidiEvent) +
                                            song.tempo.capacity() * sizeof(platform::MidiTempoChange));
    auto lock = platform::Mixer_Lock();
    // The song the list held goes in any case: the list is to play the new one.
    sequencer().lists.erase(list);
    if (platform::Sound_HeldBytes() + bytes > platform::Sound_HeldBytesLimit()) return 1;
    holder->held.Set(bytes);
    sequencer().lists[list] = std::shared_ptr<const MidiSong>(holder, &holder->song);
    return 0;
}

int Midi_Play(int list, int positionMs, int keyShift, bool loop) {
    Sequencer& s = sequencer();
    {
        auto lock = platform::Mixer_Lock();
        if (s.lists.find(list) == s.lists.end()) return 1;
    }
    // The sound font is read into the synthesizer for the first song, not at start.
    if (makeSynth(s) != 0) return 1;
    auto lock = platform::Mixer_Lock();
    auto found = s.lists.find(list);
    if (found == s.lists.end()) return 1;
    allNotesOff(s);
    s.fluid->fluid_synth_system_reset(s.synth);
    s.song = found->second;
    s.keyShift = keyShift;
    s.loop = loop;
    s.paused = false;
    s.playing = true;
    seekTick(s, MidiFile_MicrosecondsToTick(*s.song, int64_t{std::max(positionMs, 0)} * 1000), true);
    return 0;
}

void Midi_Stop() {
    Sequencer& s = sequencer();
    auto lock = platform::Mixer_Lock();
    s.playing = false;
    s.paused = false;
    allNotesOff(s);
}

void Midi_Pause() {
    Sequencer& s = sequencer();
    auto lock = platform::Mixer_Lock();
    if (!s.playing) return;
    s.paused = true;
    allNotesOff(s);
}

void Midi_Restart() {
    auto lock = platform::Mixer_Lock();
    sequencer().paused = false;
}

void Midi_SetMasterTempo(float factor) {
    auto lock = platform::Mixer_Lock();
    sequencer().tempoFactor = std::clamp(static_cast<double>(factor), 0.01, 100.0);
}

void Midi_SetMasterVolume(int volume) {
    auto lock = platform::Mixer_Lock();
    sequencer().masterGain =
        volume <= -127 ? 0.0f : static_cast<float>(std::pow(10.0, std::min(volume, 0) / 40.0));
}

void Midi_GetPlayerStatus(MidiPlayerStatus* status) {
    if (!status) return;
    Sequencer& s = sequencer();
    auto lock = platform::Mixer_Lock();
    *status = MidiPlayerStatus{};
    if (!s.song) return;
    status->state = !s.playing ? 0 : s.paused ? 2 : 1;
    status->tick = static_cast<int32_t>(std::min(s.tick, 2e9));
    status->positionMs = static_cast<int32_t>(
        std::min<int64_t>(MidiFile_TickToMicroseconds(*s.song, s.tick) / 1000, INT32_MAX));
}

int Midi_GetSmfInformation(MidiSmfInformation* information, int list) {
    if (!information) return 1;
    Sequencer& s = sequencer();
    auto lock = platform::Mixer_Lock();
    auto found = s.lists.find(list);
    if (found == s.lists.end()) return 1;
    const MidiSong& song = *found->second;
    information->ticksPerQuarter = song.ticksPerQuarter;
    information->lengthMs = static_cast<int32_t>(std::min<int64_t>(
        platform::MidiFile_TickToMicroseconds(song, static_cast<double>(song.endTick)) / 1000, INT32_MAX));
    information->lengthTicks = static_cast<int32_t>(std::min<int64_t>(song.endTick, INT32_MAX));
    information->loopTick = static_cast<int32_t>(std::min<int64_t>(song.loopTick, INT32_MAX));
    return 0;
}

void Midi_DeleteListItem(int list) {
    auto lock = platform::Mixer_Lock();
    sequencer().lists.erase(list);
}

void Midi_ClearList() {
    auto lock = platform::Mixer_Lock();
    sequencer().lists.clear();
}

void Midi_CloseDevice() {
    Sequencer& s = sequencer();
    platform::Mixer_SetExtraSource(nullptr);
    s.playing = false;
    s.paused = false;
    s.deviceOpen = false;
    s.song.reset();
    freeSynth(s);
}
