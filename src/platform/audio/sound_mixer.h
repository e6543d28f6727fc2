// The platform's own mixer: every playing sound handle is a voice, mixed in
// float into interleaved stereo at the device rate. With a real device a
// feeder thread mixes ahead into a ring that the device's callback only
// copies from, so the callback never waits on a lock and never allocates;
// headless, the caller pulls the mix. Internal to the platform.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/rate_converter.h"
#include "platform/audio/sound_decoder.h"

namespace platform {

// Bytes counted in the total of what sounds hold, for as long as this lives.
class HeldSoundBytes {
  public:
    HeldSoundBytes() = default;
    HeldSoundBytes(const HeldSoundBytes&) = delete;
    HeldSoundBytes& operator=(const HeldSoundBytes&) = delete;
    ~HeldSoundBytes() { Set(0); }
    void Set(int64_t bytes);
    // Set, unless the total would pass its limit: then false, and nothing changes.
    bool TrySet(int64_t bytes);
    int64_t Bytes() const { return bytes_; }

  private:
    int64_t bytes_ = 0;
};
// All sounds together, all threads, and the total they may reach.
int64_t Sound_HeldBytes();
int64_t Sound_HeldBytesLimit();

// What a sound and its duplicates share.
struct SoundData {
    // The file image or the decoded frames, whichever the sound keeps.
    HeldSoundBytes held;
    // Streamed sounds decode from the file image while they play.
    SoundImage image;
    // Decoded sounds: interleaved frames, already converted to the device rate.
    std::vector<float> pcm;
    bool decoded = false;
    int channels = 0;
    int sourceRate = 0;  // the file's own rate
    int dataRate = 0;    // the rate of the frames the voice reads: device rate when decoded
    int64_t sourceFrames = 0;
    int64_t dataFrames = 0;
    int64_t commentLoopStart = 0;  // in source frames; 0 when the file names none
    int64_t commentLoopLength = 0;
};

// The log's line for a sound whose library failed as it decoded: music as it
// plays, an effect decoded whole as it loads.
inline constexpr char kDamagedSoundLine[] = "sound: a sound is damaged, and its decoding stops\n";

// The frames a voice may mix in one go; the render splits longer requests.
constexpr int kMixSlice = 512;

// What a rate converter holds once it runs (libsoxr's state, measured on the
// Debian 12 library at both qualities, the mixer's whole range of rates and
// in stereo: 95 KB to 465 KB; the varying one of a movie's sound, at ratios
// from 1/200 to 9: 100 KB to 225 KB).
constexpr int64_t kConverterHeldBytes = int64_t{512} << 10;

struct SoundVoice;

// What keeps a voice in its place as the mix is made: told before each slice
// that mixes the voice, while the mixer's lock is held, so that it may seek
// the voice or tune it (a movie's sound, which keeps with its picture).
class VoiceKeeper {
  public:
    virtual void BeforeSlice(SoundVoice& voice) = 0;

  protected:
    ~VoiceKeeper() = default;
};

struct SoundVoice {
    std::shared_ptr<const SoundData> data;
    // What this voice holds of its own beside the sound it shares: its mix
    // buffers, and for a sound decoded as it plays its chunk and its decoder;
    // and a converter once it plays at a rate other than the output's.
    HeldSoundBytes held;
    bool converterHeld = false;
    bool duplicate = false;  // made by Snd_Duplicate: counts among the live duplicates
    // A movie's sound: no sound handle holds it, so letting go of every sound leaves it playing.
    bool movie = false;
    VoiceKeeper* keeper = nullptr;
    std::unique_ptr<SoundDecoder> decoder;  // streamed sounds only
    std::vector<float> chunk;               // streamed: decoded frames not yet mixed
    int64_t chunkFrames = 0;
    int64_t chunkRead = 0;
    int64_t feedPosition = 0;  // the next data frame to mix
    // Converted voices: data frames fetched but not yet taken by the converter.
    RateConverter converter;
    std::vector<float> resampled;
    const float* pending = nullptr;
    int64_t pendingFrames = 0;
    bool draining = false;  // the data has ended; the converter gives out what it holds
    // Read without the mixer's lock by the main thread (whether a sound still
    // plays), so that a mixer that has much to mix does not hold up the game.
    std::atomic<bool> playing{false};
    bool looping = false;
    // In the mixer's list of playing voices. Only the main thread lists a
    // voice; the mixer takes an ended one off its list and sets this last, so
    // a voice the main thread reads as unlisted is free of the mixer.
    std::atomic<bool> listed{false};
    uint64_t mixedSlice = 0;  // the last slice of the mix that mixed it
    int64_t loopStart = 0;    // data frames
    int64_t loopEnd = 0;      // data frames; 0 is the end of the sound
    int frequency = 0;        // Hz; 0 the sound's own
    // The factor a movie's voice plays faster by, to keep with its picture.
    double tune = 1.0;
    // The data frame a converted voice's mix has reached, as its converter
    // puts out (negative for a movie's sound that has not yet started).
    double mixedData = 0;
    int volume = 255;
    int pan = 0;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;

    explicit SoundVoice(std::shared_ptr<const SoundData> shared);
    SoundVoice(const SoundVoice&) = delete;
    SoundVoice& operator=(const SoundVoice&) = delete;
    ~SoundVoice();
};

// The rate of the output: the device's, or 48000 headless.
int Mixer_Rate();
// Every change of a voice that is or may be listed happens under this lock.
std::unique_lock<std::mutex> Mixer_Lock();
// Caller holds the lock.
void Mixer_Attach(SoundVoice& voice);
void Mixer_Detach(SoundVoice& voice);
// Takes the voice of every sound handle out of the mix at once (takes the lock).
void Mixer_DetachAll();
// Counts what the voice holds of its own in the total of sounds held; false
// when the total has no room for it.
bool Mixer_HoldVoice(SoundVoice& voice);
// What the voice of a sound handle holds of its own (see SoundVoice::held); 0
// for a handle that is no sound.
int64_t Sound_VoiceHeldBytes(int32_t handle);
// Whether the voice plays at a rate other than the output's, so that it needs
// a converter (caller holds the lock, or the voice is in no list yet).
bool Mixer_VoiceConverts(const SoundVoice& voice);
// Moves a voice to a data frame (caller holds the lock). A movie's voice may
// go before its sound's start: it is silent until the sound starts.
void Mixer_SeekVoice(SoundVoice& voice, int64_t dataFrame);
// The output frame that the mix makes next for the voice (caller holds the lock).
int64_t Mixer_NextOutputFrame(const SoundVoice& voice);

// The output's clock: the back end tells, as it takes the mix, which output
// frame it takes and when it will be heard on the platform clock (from the
// one thread that takes the mix); from that the output frame heard at a
// time, and the frames the output takes a second of the platform clock
// (caller holds the lock); a gap in its takes moves the frame heard, not
// the rate (output_clock.h). Before the output took any, the frame the mix
// makes next, and the output's rate.
void Mixer_NoteOutputTaken(int64_t outputFrame, int64_t heardMicros);
// The output played `silent` frames of silence after the frames of the mix
// it took last, as it found no more mixed (a machine too busy to mix in
// time): what it takes next is heard that much later, as it plays on at its
// own pace (from the one thread that takes the mix).
void Mixer_NoteOutputSilence(int silent);
double Mixer_OutputFrameAt(int64_t micros);
double Mixer_OutputRate();
// The first output frame of the output's last take; -1 before it took any.
int64_t Mixer_OutputTakenFrom();
// Output frames mixed so far, all runs of the sound together.
int64_t Mixer_FramesMixed();
// Starts the voice's conversion afresh where it stands (caller holds the lock).
void Mixer_RestartConversion(SoundVoice& voice);
// Gains from volume and pan through the volume curve (caller holds the lock).
void Mixer_UpdateGains(SoundVoice& voice);
// 1 selects the old, flat curve (factor 10), 0 the normal one (factor 50).
void Mixer_SetVolumeCurve(int oldCurve);
// Hundredths of a decibel for a 0-255 volume under the current curve.
int Mixer_VolumeToHundredthsDb(int volume);
// The gain of hundredths of a decibel; -10000 and below is silence.
float Mixer_HundredthsToGain(int hundredths);

// Mixes frames of interleaved stereo (takes the lock).
void Mixer_Render(float* stereo, int frames);
// Another source mixed into the output under the mixer's lock: the MIDI synthesizer.
using MixerExtraSource = void (*)(float* stereo, int frames);
void Mixer_SetExtraSource(MixerExtraSource source);

// Called by Sys_Init and Sys_End.
void Sound_Start();
void Sound_Stop();
bool Sound_DeviceOpen();
// Headless runs count as having a device unless a test says otherwise.
void Sound_SetHeadlessDevicePresent(bool present);

// The device callback's side of the ring: copies mixed frames, silence when
// the feeder is behind, and notes the output's clock.
void Mixer_ReadOutput(float* stereo, int frames);

}  // namespace platform
