// Playing BGM and BGS by number. The two follow one pattern; where they
// differ (a BGM repositions, plays MIDI and keeps a handle that plays on,
// a BGS stops silently when it has nothing to play) each has its own step.
#include <algorithm>

#include "base/engine_state.h"
#include "platform/audio/snd.h"
#include "platform/system/sys.h"
#include "sound/midi_player.h"
#include "sound/music_channel.h"
#include "sound/sound_manager.h"
#include "sound/sound_tables.h"
#include "state/game_runtime_state.h"

namespace {

// An entry's volume or tempo of 0 stands for 100 percent.
int32_t percentOrFull(int32_t percent) {
    return percent == 0 ? 100 : percent;
}

// The entry's fields that a play reads.
struct EntrySound {
    int32_t volume;
    int32_t tempo;
    int32_t loopStart;
};

EntrySound entrySound(int32_t kind, int32_t number) {
    return {SoundEntryNumber(kind, number, kEntryVolume), SoundEntryNumber(kind, number, kEntryTempo),
            SoundEntryNumber(kind, number, kEntryLoopOrShift)};
}

// A sound that was still fading out ends at once when another comes.
void endOldFade(SoundManager& sm, MusicChannel& ch) {
    Snd_SetVolume255(ch.OldHandle, 0);
    sm.ReleaseHandle(ch.Kind, ch.OldHandle);
}

// Number -1: the channel fades out over the fade; with no fade the number's
// handle is let go at once (and deleted when it is no by-name row).
void stopChannel(SoundManager& sm, MusicChannel& ch, int32_t fade) {
    ch.OldVolume = ch.Volume;
    ch.Volume = 0;
    const int32_t number = ch.Number();
    if (fade == 0) {
        const KitHandle h = NumberHandle(sm, ch.Kind, number);
        if (h != 0) {
            ClearNumber(sm, ch.Kind, number);
            if (number < Game_RuntimeState.SoundSlotBase[ch.Kind]) Sys_DeleteHandle(h);
        }
    }
    ch.Number() = -1;
    ch.Handle = 0;
    ch.FadeLeft = ch.FadeLength = FadeTicks(fade);
    ch.FadeFromVolume = 0;
    ch.FileName().clear();
}

// The channel has nothing to play: it stops where it stands. The BGM has no
// fade left to run; the BGS runs its fade with the volume it kept.
void stopWithNothingToPlay(MusicChannel& ch, int32_t fadeLength) {
    ch.Number() = -1;
    ch.OldVolume = ch.Volume;
    ch.Volume = 0;
    ch.Handle = 0;
    ch.FadeFromVolume = 0;
    if (ch.Kind == kSoundBgm) {
        ch.BaseVolume() = 0;
    } else {
        ch.FadeLeft = ch.FadeLength = fadeLength;
        ch.BaseVolume() = ch.EntryVolume();
    }
    ch.FileName().clear();
}

// A sound that did not load: the level is the entry's as stored.
void recordLoadFailure(MusicChannel& ch, int32_t fadeLength, const EntrySound& entry) {
    ch.FadeLeft = ch.FadeLength = fadeLength;
    ch.Volume = entry.volume;
    ch.EntryVolume() = entry.volume;
    ch.EntryTempo() = ch.Tempo;
    ch.LoopStart() = entry.loopStart;
}

// The new sound fades in from silence to its volume; a BGS at least to 1.
void startFade(MusicChannel& ch, KitHandle h, int32_t fadeLength, int32_t volume) {
    ch.Handle = h;
    ch.OldVolume = ch.Volume;
    ch.BaseVolume() = volume;
    const int32_t level = ScaledLevel(volume, ch.Master());
    ch.Volume = ch.Kind == kSoundBgm ? level : std::max(1, level);
    ch.FadeFromVolume = 0;
    ch.FadeLeft = ch.FadeLength = fadeLength;
}

// The entry's loop start in milliseconds, else the file's own loop start, else
// the top; a BGM also takes the file's own loop end.
void setLoopPoints(const SoundManager& sm, const MusicChannel& ch, KitHandle h, int32_t loopStart) {
    if (loopStart != 0) {
        Snd_SetLoopStartTime(h, loopStart);
    } else if (const int32_t fileStart = HandleValue(sm.LoopStartSample, h); fileStart != 0) {
        Snd_SetLoopStartSample(h, fileStart);
    } else {
        Snd_SetLoopStartTime(h, 0);
    }
    if (ch.Kind != kSoundBgm) return;
    if (const int32_t loopEnd = HandleValue(sm.LoopEndSample, h); loopEnd != 0)
        Snd_SetLoopEndSample(h, loopEnd);
}

// The entry's tempo when it is given, else the file's own frequency. A BGM
// counts only a tempo above 0 as given, a BGS any but 0.
void applyTempo(const SoundManager& sm, MusicChannel& ch, KitHandle h, int32_t tempo) {
    const bool given = ch.Kind == kSoundBgm ? tempo > 0 : tempo != 0;
    ch.Tempo = given ? tempo : 100;
    Snd_SetFrequency(h, given ? TempoFrequency(sm, h, tempo) : -1);
}

// The number's loaded handle; 0 when there is nothing to play, the channel
// then left as a failed load or stopped.
KitHandle loadForPlay(SoundManager& sm, MusicChannel& ch, int32_t number, int32_t fadeLength,
                      const EntrySound& entry) {
    if (!sm.LoadSound(ch.Kind, number)) {
        recordLoadFailure(ch, fadeLength, entry);
        return 0;
    }
    const KitHandle h = NumberHandle(sm, ch.Kind, number);
    if (h == 0) stopWithNothingToPlay(ch, fadeLength);
    return h;
}

void recordPlayed(MusicChannel& ch, int32_t number, int32_t entryVolume, int32_t loopStart) {
    ch.FileName() = SoundEntryName(ch.Kind, number);
    ch.EntryVolume() = entryVolume;
    ch.EntryTempo() = ch.Tempo;
    ch.LoopStart() = loopStart;
}

void playMidiBgm(SoundManager& sm, MusicChannel& ch, int32_t number, int32_t fadeLength, int32_t start) {
    MidiPlayer& midi = MidiPlayer::Instance();
    ch.IsMidi = true;
    ch.OldVolume = ch.Volume;
    ch.Handle = 0;
    midi.SetMasterVolume(-127);
    ch.Tempo = percentOrFull(SoundEntryNumber(kSoundBgm, number, kEntryTempo));
    midi.SetMasterTempo(ch.Tempo * 0.01);
    const int32_t v = percentOrFull(SoundEntryNumber(kSoundBgm, number, kEntryVolume));
    ch.BaseVolume() = v;
    ch.Volume = ScaledLevel(v, ch.Master());
    ch.FadeFromVolume = 0;
    ch.FadeLeft = ch.FadeLength = fadeLength;
    sm.BgmMidiList = number + 1;
    const int32_t keyShift = std::clamp(SoundEntryNumber(kSoundBgm, number, kEntryLoopOrShift), -24, 24);
    midi.Play(sm.BgmMidiList, start, keyShift);
    if (ch.Volume == 0) {
        midi.Pause();
        Game_RuntimeState.MidiPaused = 1;
    } else {
        Game_RuntimeState.MidiPaused = 0;
    }
    recordPlayed(ch, number, v, 0);
}

// The BGM already playing: only a start position moves it.
void repositionBgm(const SoundManager& sm, MusicChannel& ch, int32_t number, int32_t start) {
    if (start != 0) {
        if (ch.IsMidi) {
            MidiPlayer& midi = MidiPlayer::Instance();
            midi.Stop();
            midi.Play(sm.BgmMidiList, start, 0);
        } else {
            Snd_Stop(ch.Handle);
            Snd_SetPositionTime(ch.Handle, start);
            Snd_Play(ch.Handle, 3, 0);
        }
    }
    ch.BaseVolume() = percentOrFull(SoundEntryNumber(kSoundBgm, number, kEntryVolume));
}

void playBgm(SoundManager& sm, MusicChannel& ch, int32_t number, int32_t fade, int32_t start) {
    if (number == ch.Number()) {
        if (number >= 0) repositionBgm(sm, ch, number, start);
        return;
    }
    if (ch.OldHandle != 0 && NumberHandle(sm, kSoundBgm, number) != ch.OldHandle) endOldFade(sm, ch);
    if (ch.OldIsMidi && !ch.IsMidi) {
        MidiPlayer::Instance().Stop();
        Sys_Wait(1);
    }
    ch.OldIsMidi = ch.IsMidi;
    ch.OldHandle = ch.Handle;
    const int32_t fadeLength = FadeTicks(fade);
    if (number == -1) {
        ch.IsMidi = false;
        stopChannel(sm, ch, fade);
        return;
    }
    ch.Number() = number;
    if (number < -1) return;
    if (MidiStateOf(sm, number) == 1) {
        if (MidiAvailable) playMidiBgm(sm, ch, number, fadeLength, start);
        return;
    }
    if (MidiStateOf(sm, number) == -1) return;
    ch.IsMidi = false;
    // Takes the old BGM out of the by-name table while its handle stays for the fade-out.
    if (ch.OldHandle != 0) sm.ReleaseHandle(kSoundBgs, ch.OldHandle);
    const EntrySound entry = entrySound(kSoundBgm, number);
    const KitHandle h = loadForPlay(sm, ch, number, fadeLength, entry);
    if (h == 0) return;
    const int32_t volume = percentOrFull(entry.volume);
    startFade(ch, h, fadeLength, volume);
    setLoopPoints(sm, ch, h, entry.loopStart);
    applyTempo(sm, ch, h, entry.tempo);
    // The same handle playing on is neither silenced nor restarted.
    if (h != ch.OldHandle) Snd_SetVolume255(h, 0);
    if (start >= 1) {
        Snd_SetPositionTime(h, start);
        Snd_Play(h, 3, 0);
    } else if (h != ch.OldHandle) {
        Snd_Play(h, 3, 1);
    }
    recordPlayed(ch, number, volume, entry.loopStart);
}

void playBgs(SoundManager& sm, MusicChannel& ch, int32_t number, int32_t fade, int32_t start) {
    if (number == ch.Number()) return;
    if (ch.OldHandle != 0 &&
        (number == -1 || (number >= 0 && NumberHandle(sm, kSoundBgs, number) != ch.OldHandle)))
        endOldFade(sm, ch);
    ch.OldHandle = ch.Handle;
    const int32_t fadeLength = FadeTicks(fade);
    if (number == -1) {
        stopChannel(sm, ch, fade);
        return;
    }
    if (number < -1) {
        stopWithNothingToPlay(ch, fadeLength);
        return;
    }
    const EntrySound entry = entrySound(kSoundBgs, number);
    const KitHandle h = loadForPlay(sm, ch, number, fadeLength, entry);
    if (h == 0) return;
    ch.Number() = number;
    startFade(ch, h, fadeLength, percentOrFull(entry.volume));
    setLoopPoints(sm, ch, h, entry.loopStart);
    applyTempo(sm, ch, h, entry.tempo);
    if (start >= 1) {
        Snd_SetPositionTime(h, start);
        Snd_Play(h, 3, 0);
    } else {
        Snd_Play(h, 3, 1);
    }
    Snd_SetVolume255(h, 0);
    // The BGS keeps the entry's volume as stored, 0 included.
    recordPlayed(ch, number, entry.volume, entry.loopStart);
}

}  // namespace

void MusicChannel::Play(SoundManager& owner, int32_t number, int32_t fade, int32_t start) {
    if (Kind == kSoundBgm) {
        playBgm(owner, *this, number, fade, start);
    } else {
        playBgs(owner, *this, number, fade, start);
    }
}

void PlayMapMusic(int32_t kind, int32_t number, const std::string* fileName) {
    SoundManager& sm = GlobalSoundManager;
    MusicChannel& channel = sm.Music(kind);
    if (number == -3 && fileName) {
        const int32_t row = sm.PlayByName(kind, 5, 0, 100, 100, 0, *fileName);
        // Nothing is left to play when the same file was updated in place;
        // playing that answer as a number would silence the channel.
        if (row != kNothingLeftToPlay) sm.Play(kind, row, 5, 0, -1);
        channel.BaseVolume() = Game_RuntimeState.LastNameVolume;
    } else if (number >= -1) {
        sm.Play(kind, number, 5, 0, -1);
    }
    channel.SetBaseVolumeAtOnce();
}
