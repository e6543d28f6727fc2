// A movie's sound against its picture, as tests and benchmarks measure it:
// sound tracks of clicks at known times of the movie and of a steady tone,
// the clicks and the tone's pitch found again in a stereo mix, and an output
// that keeps a pace of its own, as a device or SDL's disk driver does, on
// the headless platform's virtual clock.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/handles/handles.h"
#include "support/theora_writer.h"

// A click (one loud sample) every `spacing` seconds from `first` on, in silence.
std::vector<float> ClickTrack(int rate, double seconds, double first, double spacing);

// A stereo sound at 44.1 kHz of clicks on the left, as ClickTrack puts
// them, and a tone of amplitude 0.5 on the right.
MovieSoundTrack ClicksAndTone(double seconds, double first, double spacing, double hertz);

// The frames of a stereo mix at which its clicks on the left stand: each the
// loudest sample within 20 ms either side, placed between samples by a
// parabola through the three tops.
std::vector<double> ClickFrames(const std::vector<float>& stereo, int rate);

// The frequency of the tone on the right of a stereo mix between two
// frames, at the rate given: from the median of its periods, so that a jump
// of the sound counts for one period. 0 when it holds fewer than `fewest`
// periods.
double ToneHertz(const std::vector<float>& stereo, int64_t from, int64_t to, size_t fewest, int rate);
// The breaks in that tone between two frames, such as a jump of the sound
// makes: periods off its median by more than a tenth.
int ToneBreaks(const std::vector<float>& stereo, int64_t from, int64_t to);

// A click heard: when, in seconds of the run, and how far ahead of its
// picture, in seconds (behind when negative).
struct HeardClick {
    double at;
    double ahead;
};

// An output as a device is, at a pace of its own: it plays what it took at
// `pace` times its nominal rate of the game's clock, and takes the mix in
// blocks ahead of what it plays. Whenever what it holds falls to `lowWater`
// frames it takes `burst` blocks at once, and says when each will be heard
// (once what it held before it has played); the mixer has by then made
// `ahead` frames more than the output took, as the ring that feeds a device
// holds them. SDL's disk driver takes a block as it has written the one
// before (`lowWater` 0); a device as it starts to play the one before.
struct OutputPace {
    double pace = 1;
    int block = 512;
    int burst = 1;
    int lowWater = 512;
    int ahead = 2048;
};

// A movie played on the virtual clock with an output of a pace of its own.
// A stalled output plays and takes nothing for a while, and what it held is
// heard later by as much. The game's frames come every 1/60 s, each
// bringing the movie up to the clock.
class PacedOutputRun {
  public:
    PacedOutputRun(KitHandle movie, const OutputPace& output);

    // Plays the movie from its start at the next frame of the game.
    void Play() { play_ = true; }
    // The output takes and plays nothing for this long from now on.
    void Stall(int milliseconds);
    void Run(int milliseconds);

    // Each click heard, for clicks at `first` + k × `spacing` of the movie's time.
    std::vector<HeardClick> Clicks(double first, double spacing) const;
    // The seconds of the run at which the output plays a frame of the mix.
    double HeardAt(double frame) const;
    // The frame of the mix that the output plays at a second of the run.
    int64_t FrameAt(double seconds) const;
    const std::vector<float>& Mix() const { return mix_; }

  private:
    void take();

    struct Span {
        int64_t from, to;  // microseconds of the run
    };
    KitHandle movie_;
    OutputPace output_;
    int64_t firstMixed_;  // the output frame of the run's first
    int64_t micros_ = 0;
    int64_t nextFrame_ = 0;  // of the game
    int64_t firstTake_ = 0;
    int64_t playMicros_ = 0;
    bool play_ = false;
    int64_t taken_ = 0;
    double played_ = 0;
    std::vector<Span> stalls_;
    std::vector<float> mix_;
};
