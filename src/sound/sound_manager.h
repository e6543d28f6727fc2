// The one player of BGM, BGS and SE: the tables that map sound numbers and
// file names to platform sound handles, the two music channels and the SE
// queue. Its work is split by what it does: loading and release, playing by
// number and by name, the music channels, and the sound effects.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/system/sys.h"
#include "sound/music_channel.h"

// Kinds of sound, as the system database types 1, 2 and 3 hold them.
enum SoundKind : int32_t {
    kSoundBgm = 0,
    kSoundBgs = 1,
    kSoundSe = 2,
};

// What PlayByName answers when nothing is left to play.
constexpr int32_t kNothingLeftToPlay = -10;

// Sounds loaded by file name, keyed by DataFolderName + file name: BGM and BGS
// share one table, SE has its own. Process-wide, like the platform's handles.
extern std::map<std::string, KitHandle> BgmBgsNameHandles;
extern std::map<std::string, KitHandle> SeNameHandles;

struct SeQueueEntry {
    KitHandle handle = 0;  // -1: a stop of every SE with this id
    int32_t delay = 0;     // ticks left; 0 due, -1 playing
    int32_t id = 0;        // 0 plays on the loaded handle, others on a duplicate of their own
};

struct SoundManager {
    // Sound number to loaded handle per kind; 0 when none.
    std::array<std::map<int32_t, KitHandle>, 3> NumberHandles;
    std::map<KitHandle, int32_t> BaseFrequency;  // the handle's own frequency in Hz
    std::map<KitHandle, int32_t> LoopStartSample;
    std::map<KitHandle, int32_t> LoopEndSample;
    MusicChannel Bgm{kSoundBgm};
    MusicChannel Bgs{kSoundBgs};
    std::vector<SeQueueEntry> SeQueue;
    // Per BGM number: 0 sampled or not examined, 1 MIDI registered as list number + 1, -1 MIDI file missing.
    std::vector<int32_t> BgmMidiState;
    bool MidiPreloaded = false;
    int32_t BgmMidiList = 0;  // the list number of the MIDI BGM playing
    // SE handles of by-name rows replaced while they still played.
    std::vector<KitHandle> ReplacedSeHandles;
    double VolumeFactor = 2.5;  // percent level to the platform's 0-255 volume
    // Test play's log has said that an effect found no room for a copy, and
    // no copy has been made since.
    bool CopyRefusalNoted = false;
    // The same for a play that found the effect queue full.
    bool QueueRefusalNoted = false;

    SoundManager();
    SoundManager(const SoundManager&) = default;
    SoundManager& operator=(const SoundManager&) = default;
    // Deletes every sound of the platform (nothing once it has ended) and
    // empties the by-name tables.
    ~SoundManager();

    // The channel of kind 0 (BGM) or 1 (BGS).
    MusicChannel& Music(int32_t kind) { return kind == kSoundBgm ? Bgm : Bgs; }

    void SizeSoundLists();
    void Reinitialise();
    // True when loaded, loaded before, or nothing is to be loaded; false for a
    // MIDI BGM and after a failure.
    bool LoadSound(int32_t kind, int32_t number);
    // Loads a file for a by-name row; the handle goes into the by-name table only.
    void LoadSoundFile(int32_t kind, int32_t row, const std::string& fileName);
    // After a rebuild, a BGM or BGS (kind) that was played by file name goes
    // back into the first by-name row of its type and loads there, and the
    // next by-name sound takes the following spare row. kept is the number
    // the channel played; the number to play is returned.
    int32_t RestoreMusicByName(int32_t kind, int32_t kept);
    // "LOOPSTART=" and "LOOPLENGTH=" within the first 1000 bytes of a file
    // image, each with its digits, which may run on past those bytes.
    void ReadLoopPoints(KitHandle handle, const uint8_t* image, size_t size);
    void PreloadMidi();
    void ReleaseHandle(int32_t kind, KitHandle handle);
    bool UnloadSound(int32_t kind, int32_t number);
    // With all, every sound; without, those neither playing nor queued.
    void ReleaseSounds(bool all);
    // Every sound that nothing plays, waits for or fades, whether a number or
    // only a name holds it, so that a load finds room in the total of sounds
    // held. True when it let one go.
    bool ReleaseIdleSounds();

    // number -1 (or 65535) stops; for BGM and BGS fade is the cross-fade in
    // ticks and start a position in milliseconds; for SE fade is the delay
    // and id groups SEs.
    void Play(int32_t kind, int32_t number, int32_t fade, int32_t start, int32_t id);
    // The spare row to play next, -1 for a bad name, kNothingLeftToPlay when
    // the name was "INITIALIZE" or changed the music playing in place.
    int32_t PlayByName(int32_t kind, int32_t fade, int32_t loopOrShift, int32_t volume, int32_t tempo,
                       int32_t start, const std::string& name);
    // Stops the queued SEs of an id (-1 all); 0 and -1 also stop the loaded SEs.
    void StopSe(int32_t id);
    // Once per frame: cross-fades, the MIDI volume and the SE queue.
    void Update();
};

extern SoundManager GlobalSoundManager;

// A choice-window SE: plays SE number when its entry names a file.
void PlaySystemSe(int32_t number);
// An SE of the sound list after delay ticks (a move route's sound).
void PlaySe(int32_t number, int32_t delay);
// The BGM (kind 0) or BGS (kind 1) of a map being set up, at its base volume
// at once: the sound list row number (-1 silence), or with -3 the file
// fileName at the volume the last play by name gave. A number below -1
// otherwise, or -3 without a name, plays nothing.
void PlayMapMusic(int32_t kind, int32_t number, const std::string* fileName);
