// A movie's sound against its picture, as tests and benchmarks measure it:
// sound tracks of clicks at known times of the movie and of a steady tone,
// the clicks and the tone's pitch found again in a stereo mix, and an output
// that keeps a pace of its own, as a device or SDL's disk driver does, on
// the headless platform's virtual clock, whose pace may change and whose mix
// may come too late.
#pragma once

#include <cstdint>
#include <random>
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
// picture, in seconds (behind when negative); and the time of the movie at
// which it stands, in seconds.
struct HeardClick {
    double at;
    double ahead;
    double click = 0;
};
// How far off its picture the click furthest off it is heard, either way, in seconds.
double FarthestOff(const std::vector<HeardClick>& heard);

// A movie's play position in milliseconds as the movie keeps it, to the
// microsecond (Mov_Tell's cuts it to whole milliseconds).
double MoviePositionMilliseconds(KitHandle movie);
// Where a movie's picture stood `at` a time between two at which it was
// read, in seconds, playing at `rate`. Between two reads a picture that
// stood still for its sound is taken to stand first and run after; one that
// learnt how late pictures are seen, to run and be put ahead as it is read.
double MoviePathAt(double from, double at, double to, double fromPosition, double toPosition, double rate);

// An output as a device is, at a pace of its own: it takes the mix in
// blocks ahead of what it plays, at `pace` times its nominal rate of the
// game's clock. Whenever what it holds falls to `lowWater` frames it takes
// `burst` blocks at once, and says when each will be heard (once what it
// held before it has played, at its pace); the mixer has by then made
// `ahead` frames more than the output took, as the ring that feeds a device
// holds them. SDL's disk driver takes a block as it has written the one
// before (`lowWater` 0); a device as it starts to play the one before.
//
// An output whose pace is its clock's (`clock`) plays what it takes at that
// pace. Any other plays a take at its nominal rate from the moment it comes
// to it: one that takes more slowly than it plays (a device that falls
// behind, SDL's disk driver told to sleep longer) is silent from the end of
// a take to the next; one that takes faster goes on to the next take as it
// comes to it. Its takes may come irregularly, up to `waver` frames early
// at random; be of sizes up to `sizes` frames either side of `block`; and
// it may alternate stalls and bursts: in every `cycle` milliseconds it
// plays and takes nothing for the first `stalled`, and catches up at the
// pace that keeps its own in the rest.
struct OutputPace {
    double pace = 1;
    int block = 512;
    int burst = 1;
    int lowWater = 512;
    int ahead = 2048;
    bool clock = true;
    int waver = 0;
    int sizes = 0;
    int cycle = 0;
    int stalled = 0;
};

// A movie played on the virtual clock with an output of a pace of its own.
// A stalled output plays and takes nothing for a while, and what it held is
// heard later by as much. One slowed keeps a part of its pace for a while. A
// starved mix is made for nobody for a while, as on a machine too busy to
// run the mixer: the output plays what was mixed ahead, then silence in
// place of the mix until the mix is made again, and what the mix makes
// after is heard later by the silence. The game's frames come every 1/60 s,
// each bringing the movie up to the clock; a movie shown on the screen is
// drawn in each and presented at the next, as the frame loop presents what
// it drew in the turn before, and a click is heard against its picture as it
// is seen then: the picture where the movie stood as the game read it in its
// frames (between two, MoviePathAt).
class PacedOutputRun {
  public:
    PacedOutputRun(KitHandle movie, const OutputPace& output);

    // Plays the movie from its start at the next frame of the game. On a busy
    // machine the start may come late: the game's thread held `held`
    // milliseconds right after the play, before anything looks at or draws
    // the movie (a slow first decode, a long turn); the output stalled
    // `stalled` milliseconds from the play on.
    void Play(int held = 0, int stalled = 0) {
        play_ = true;
        playHeld_ = int64_t{held} * 1000;
        playStalled_ = stalled;
    }
    // At the first frame of the game in which the output holds the first
    // frame mixed since the play but has not yet played it, and the game
    // reads the movie still at its start, the game stands still
    // `milliseconds` after its drawing and the output stalls `stalled`
    // milliseconds from then: the sound under way and its picture waiting for
    // it, as when the window's first present holds up the game while the mix
    // falls behind.
    void StandStillWhileTheOutputHoldsThePlay(int milliseconds, int stalled) {
        heldPlayStandStill_ = int64_t{milliseconds} * 1000;
        heldPlayStalled_ = stalled;
    }
    // Draws the movie on the screen from the next frame of the game on.
    void ShowOnScreen() { shown_ = true; }
    // The output takes and plays nothing for this long from now on.
    void Stall(int milliseconds);
    // The output keeps `part` of its pace for this long from now on.
    void SlowDown(double part, int milliseconds);
    // The mixer makes nothing for this long from now on.
    void StarveMix(int milliseconds);
    // At the next frame of the game, once it has presented what it drew, its
    // thread is held this long (a modal wait in the frame's update): nothing
    // looks at, draws or presents the movie.
    void Hold(int milliseconds) { hold_ = int64_t{milliseconds} * 1000; }
    // The game stands still this long after its next drawing, before it
    // presents it (a turn that takes long).
    void StandStill(int milliseconds) { standStill_ = int64_t{milliseconds} * 1000; }
    void Run(int milliseconds);

    // Each click heard, for clicks at `first` + k × `spacing` of the movie's
    // time; those the output has not yet played are left out.
    std::vector<HeardClick> Clicks(double first, double spacing) const;
    // The movie's time, in seconds, of the first picture presented after the
    // play; NaN before one was.
    double FirstPictureSeen() const;
    // The seconds of the run at which the output plays a frame of the mix;
    // NaN for a frame it has not yet come to.
    double HeardAt(double frame) const;
    // The frame of the mix that the output plays at a second of the run
    // (after a silence in its place, the one it plays next).
    int64_t FrameAt(double seconds) const;
    // The movie's time, in seconds, at which it stood at a second of the run
    // since the play, as the game read it in its frames.
    double PictureAt(double seconds) const;
    // The silence the output played in place of the mix, in seconds.
    double SilencePlayed() const;
    const std::vector<float>& Mix() const { return mix_; }

  private:
    void take();
    // The output's pace at the current time, as a part of its nominal rate.
    double paceNow() const;
    // The seconds of the run at which the output, at its pace, has played
    // `frame` of its own frames (NaN: not yet), and those it has played at a second.
    double playedBy(double frame) const;
    double playedAt(double seconds) const;
    // The output's own frame that plays a frame of the mix: later by the
    // silence it played in place of the mix before it.
    double outputFrameOf(double mixFrame) const;

    struct Span {
        int64_t from, to;  // microseconds of the run
    };
    // A take of the output: its first frame of its own and of the mix, and
    // the frames of the mix in it (the rest of it is silence).
    struct Take {
        int64_t first;
        double heard = -1;  // seconds of the run; -1 not yet
        int64_t mixFirst = 0;
        int64_t mixFrames = 0;
    };
    struct Present {
        int64_t at, drawn;  // microseconds of the run: the present, and the drawing it shows
    };
    // The movie's time in milliseconds as the game read it in a frame, and
    // as the movie keeps it.
    struct Told {
        int64_t at;  // microseconds of the run
        int position;
        double exact = 0;
    };
    KitHandle movie_;
    OutputPace output_;
    int64_t firstMixed_;  // the output frame of the run's first
    int64_t micros_ = 0;
    int64_t nextFrame_ = 0;  // of the game
    int64_t playMicros_ = 0;
    bool play_ = false;
    int64_t playHeld_ = 0;
    int playStalled_ = 0;
    int64_t mixedAtPlay_ = -1;  // frames of the run's mix made by the play
    int64_t heldPlayStandStill_ = 0;
    int heldPlayStalled_ = 0;
    std::vector<Told> told_;
    bool shown_ = false;
    int64_t drawnMicros_ = -1;
    int64_t hold_ = 0;
    int64_t standStill_ = 0;
    std::vector<Present> presents_;
    int64_t taken_ = 0;     // frames of the output's own
    int64_t mixTaken_ = 0;  // frames of the mix
    int64_t silence_ = 0;   // frames
    double played_ = 0;
    int nextLowWater_;
    std::vector<Span> stalls_;
    struct Slow {
        Span span;
        double part;
    };
    std::vector<Slow> slows_;
    int64_t starvedUntil_ = -1;  // microseconds of the run
    std::vector<Take> takes_;
    size_t heardTakes_ = 0;        // those the output has come to
    std::vector<double> history_;  // frames played at the end of each tick
    std::vector<float> mix_;
    std::mt19937 random_{7};
};
