/*
 * Holds one BGM or BGS channel. Its kept values live in SystemState and Game_RuntimeState, reached
 * through member-pointer rows chosen by Kind. Live changes set the target level Volume and usually
 * start a fade instead of touching the platform. Once per frame UpdateFade moves the count
 * FadeLeft toward 0: the old sound, MIDI or sampled, falls from OldVolume to silence, and the
 * current one moves from FadeFromVolume to Volume. At 0 the old sound is stopped and released, and
 * the next count is -1, which means no fade.
 */
#include "sound/music_channel.h"

#include <algorithm>

#include "base/engine_state.h"
#include "base/paths.h"
#include "data/game_basic_data.h"
#include "platform/audio/snd.h"
#include "sound/midi_player.h"
#include "sound/sound_manager.h"
#include "sound/sound_tables.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"

namespace {

// Where the saved state and the run-time state keep each channel's values.
struct KeptFields {
    int32_t SystemStateRecord::*number;
    std::string SystemStateRecord::*fileName;
    int32_t SystemStateRecord::*entryVolume;
    int32_t SystemStateRecord::*entryTempo;
    int32_t SystemStateRecord::*loopStart;
    int32_t SystemStateRecord::*master;
    int32_t RuntimeStateRecord::*baseVolume;
};

using S = SystemStateRecord;
// Row 0 is the BGM and row 1 the BGS; kept() gives the BGM row to any kind other than kSoundBgs.
constexpr KeptFields kKept[2] = {
    {&S::BgmNumber, &S::BgmFileName, &S::BgmEntryVolume, &S::BgmEntryTempo, &S::BgmEntryLoopStart,
     &S::MasterVolumeBgm, &RuntimeStateRecord::BgmBaseVolume},
    {&S::BgsNumber, &S::BgsFileName, &S::BgsEntryVolume, &S::BgsEntryTempo, &S::BgsEntryLoopStart,
     &S::MasterVolumeBgs, &RuntimeStateRecord::BgsBaseVolume},
};

const KeptFields& kept(int32_t kind) {
    return kKept[kind == kSoundBgs ? 1 : 0];
}

}  // namespace

int32_t& MusicChannel::Number() {
    return SystemState.*kept(Kind).number;
}

std::string& MusicChannel::FileName() {
    return SystemState.*kept(Kind).fileName;
}

int32_t& MusicChannel::EntryVolume() {
    return SystemState.*kept(Kind).entryVolume;
}

int32_t& MusicChannel::EntryTempo() {
    return SystemState.*kept(Kind).entryTempo;
}

int32_t& MusicChannel::LoopStart() {
    return SystemState.*kept(Kind).loopStart;
}

int32_t& MusicChannel::Master() {
    return SystemState.*kept(Kind).master;
}

int32_t& MusicChannel::BaseVolume() {
    return Game_RuntimeState.*kept(Kind).baseVolume;
}

// ---- live changes ----

void MusicChannel::SetVolume(int32_t volume) {
    // With no fade running this starts a 3-tick one. A running fade keeps its count and now heads
    // for the new level from the level it had.
    if (FadeLeft < 0) FadeLeft = FadeLength = 3;
    FadeFromVolume = Volume;
    EntryVolume() = volume;
    BaseVolume() = volume;
    Volume = ScaledLevel(volume, Master());
}

void MusicChannel::SetTempo(const SoundManager& owner, int32_t tempo) {
    Tempo = tempo;
    if (IsMidi) {
        MidiPlayer::Instance().SetMasterTempo(tempo * 0.01);
    } else {
        Snd_SetFrequency(Handle, TempoFrequency(owner, Handle, tempo));
    }
}

void MusicChannel::SetMasterVolume(int32_t master) {
    Master() = master;
    // Length 1 with 0 left sets the level fully at the next update, which then ends the fade.
    if (FadeLeft < 0) {
        FadeLength = 1;
        FadeLeft = 0;
    }
    FadeFromVolume = Volume;
    Volume = ScaledLevel(BaseVolume(), master);
}

void MusicChannel::SetBaseVolumeAtOnce() {
    EntryVolume() = BaseVolume();
    FadeLength = 1;
    FadeLeft = 0;
    Volume = ScaledLevel(BaseVolume(), Master());
}

// ---- by name, in place ----

bool MusicChannel::PlaysByName(const std::string& fileName, KitHandle handle) {
    // A MIDI BGM has no handle, so it is matched by file name. For other sounds handle 0 matches
    // only on the BGS.
    if (Kind == kSoundBgm && IsMidiName(DataFolderName + fileName)) return fileName == FileName();
    return handle == Handle && (handle != 0 || Kind == kSoundBgs);
}

void MusicChannel::ChangeInPlace(const SoundManager& owner, const std::string& fileName, int32_t fade,
                                 int32_t volume, int32_t tempo, int32_t start) {
    // At least one tick, so the next update applies the new level.
    FadeLeft = FadeLength = std::max(1, FadeTicks(fade));
    FadeFromVolume = OldVolume = Volume;
    Tempo = tempo;
    Volume = ScaledLevel(volume, Master());
    if (Kind == kSoundBgm && IsMidiName(DataFolderName + fileName)) {
        MidiPlayer& midi = MidiPlayer::Instance();
        midi.SetMasterTempo(tempo * 0.01);
        if (start != 0) {
            midi.Stop();
            midi.Play(owner.BgmMidiList, start, 0);
        }
    } else {
        // Only the BGM jumps to a new start; the BGS plays on where it stands.
        if (Kind == kSoundBgm && start != 0) {
            Snd_Stop(Handle);
            Snd_SetPositionTime(Handle, start);
            Snd_Play(Handle, 3, 0);
        }
        Snd_SetFrequency(Handle, TempoFrequency(owner, Handle, tempo));
    }
    EntryVolume() = volume;
    EntryTempo() = Tempo;
}

// ---- the per-frame fade ----

int32_t VolumeCurve(int32_t level) {
    // From data version 211 on, only the part below -110 is halved: -127 becomes -127 - (-17 / 2)
    // = -119. Older data halves every level at or below 0, so -127 becomes -63.
    if (LoadedBasicData.DataVersion > 210) return level < -110 ? level - (level + 110) / 2 : level;
    return level <= 0 ? level / 2 : level;
}

namespace {

// The levels of a fade are worked out in 64 bits and floating point, so that
// a volume far past full (a script's) or a fade of any length keeps its sign
// and stays at the top.

// A percent level to the MIDI player's master volume, -127 silence.
int32_t midiLevel(double level) {
    // (level - 110) × 1.27 puts a level of 110 at 0 and a level of 10 at -127 before the curve.
    return VolumeCurve(TruncatedLevel((level - 110) * 1.27));
}

// The level of the part that fades in: trunc((T - c) / T × volume) + c × from / T.
double fadeInLevel(int32_t volume, int32_t from, int32_t c, int32_t t) {
    // At c = t this gives from, and at c = 0 it gives volume. For t 10, c 5, volume 100 and from 0
    // it gives 50 + 0 = 50.
    return static_cast<double>(TruncatedLevel(static_cast<double>(int64_t{t} - c) / t * volume)) +
           static_cast<double>(int64_t{c} * from / t);
}

int32_t midiFadeOutLevel(int32_t oldVolume, int32_t c, int32_t t) {
    // Takes (t - c) × 127 / t off the old level, so when c reaches 0 the old level has dropped by
    // 127.
    return VolumeCurve(TruncatedLevel((static_cast<double>(oldVolume) - 110) * 1.27 -
                                      static_cast<double>((int64_t{t} - c) * 127 / t)));
}

int32_t sampledFadeOutVolume(const SoundManager& sm, int32_t oldVolume, int32_t c, int32_t t) {
    return TruncatedLevel(TruncatedLevel(static_cast<double>(c) / t * oldVolume) * sm.VolumeFactor);
}

int32_t sampledFadeInVolume(const SoundManager& sm, int32_t volume, int32_t from, int32_t c, int32_t t) {
    return TruncatedLevel(TruncatedLevel(fadeInLevel(volume, from, c, t)) * sm.VolumeFactor);
}

// The count lands on 0 exactly once before -1, so the final step of a fade always runs. With 3
// ticks per frame, 5 goes to 2, then 0, then -1.
int32_t countDown(int32_t c) {
    return c <= 0 ? -1 : std::max(0, c - TicksPerFrame);
}

}  // namespace

void MusicChannel::UpdateFade(SoundManager& owner) {
    if (FadeLeft == -1) return;
    int32_t c = FadeLeft;
    int32_t t = FadeLength;
    // A fade of no length is no fade: it ends in this update.
    if (t <= 0) {
        t = 1;
        c = 0;
    }
    RuntimeStateRecord& rs = Game_RuntimeState;
    MidiPlayer& midi = MidiPlayer::Instance();
    const auto fadeOutOld = [&] {
        if (OldIsMidi) {
            midi.SetMasterVolume(midiFadeOutLevel(OldVolume, c, t));
            if (c == 0) midi.Stop();
        } else {
            Snd_SetVolume255(OldHandle, sampledFadeOutVolume(owner, OldVolume, c, t));
            if (c == 0) Snd_Stop(OldHandle);
        }
    };
    // A stopped channel only fades out what it had.
    if (Number() == -1) {
        fadeOutOld();
    } else {
        // Neither case fades anything out: two MIDI songs share one player, and a sampled sound
        // that plays on is the same handle, so it loses its old role.
        if (OldIsMidi && IsMidi) {
            // MIDI to MIDI: the player switched songs already.
        } else if (!OldIsMidi && OldHandle == Handle) {
            OldHandle = 0;
        } else if (OldIsMidi || OldHandle != 0) {
            fadeOutOld();
        }
        if (IsMidi) {
            // A MIDI fade that ends at a zero level pauses the player instead of setting the
            // volume. MidiPaused keeps the pause from being sent twice, and only a nonzero Volume
            // restarts the player.
            if ((Volume == 0 || Master() == 0) && c == 0) {
                if (!rs.MidiPaused) midi.Pause();
                rs.MidiPaused = 1;
            } else {
                if (rs.MidiPaused && Volume != 0) {
                    rs.MidiPaused = 0;
                    midi.Restart();
                }
                midi.SetMasterVolume(midiLevel(static_cast<double>(int64_t{t} - c) / t * Volume +
                                               static_cast<double>(int64_t{c} * FadeFromVolume / t)));
            }
        } else if (Handle != 0) {
            Snd_SetVolume255(Handle, sampledFadeInVolume(owner, Volume, FadeFromVolume, c, t));
        }
    }
    // The old sound is released only at the end of the fade and only when it is not the current
    // handle.
    if (c == 0 && OldHandle != 0 && OldHandle != Handle) {
        const KitHandle old = OldHandle;
        OldHandle = 0;
        ReleaseFinished(owner, Kind, old);
    }
    if (c == 0) OldHandle = 0;
    FadeLeft = countDown(c);
}
