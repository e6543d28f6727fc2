/*
 * Builds test sound tracks of clicks and a tone, finds the clicks and the tone's pitch again in a
 * stereo mix, and simulates an audio output with a pace of its own on the headless virtual clock.
 * PacedOutputRun::Run advances the clock in 250 µs ticks, counts the frames played, and lets
 * take() pull blocks from the mixer into mix_, recording each as a Take. Every 1/60 s it also runs
 * a game frame that plays, reads, draws and presents the movie. The queries afterwards map between
 * mix frames, the output's own frames and run time through takes_, history_, told_ and presents_,
 * so they only see what Run has recorded.
 */
#include "support/movie_sync.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/sound_mixer.h"
#include "platform/backend/backend.h"
#include "platform/graphics/gfx.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/headless/headless.h"
#include "platform/images/mov.h"
#include "platform/images/movie_player.h"

std::vector<float> ClickTrack(int rate, double seconds, double first, double spacing) {
    // The track has rate × seconds samples, truncated, and each click goes to its nearest sample:
    // rate 44100, first 0.5, spacing 1 puts 0.9 at samples 22050, 66150, and so on.
    std::vector<float> out(static_cast<size_t>(rate * seconds));
    for (double at = first; at < seconds; at += spacing)
        out[static_cast<size_t>(std::llround(at * rate))] = 0.9f;
    return out;
}

MovieSoundTrack ClicksAndTone(double seconds, double first, double spacing, double hertz) {
    MovieSoundTrack track;
    track.rate = 44100;
    track.channels = 2;
    const std::vector<float> left = ClickTrack(44100, seconds, first, spacing);
    // Left and right are interleaved per frame, so track.samples holds two floats per frame.
    for (size_t i = 0; i < left.size(); ++i) {
        track.samples.push_back(left[i]);
        track.samples.push_back(static_cast<float>(0.5 * std::sin(2 * M_PI * hertz * i / 44100)));
    }
    return track;
}

std::vector<double> ClickFrames(const std::vector<float>& stereo, int rate) {
    std::vector<double> found;
    const size_t frames = stereo.size() / 2;
    const auto level = [&](size_t i) { return std::abs(stereo[2 * i]); };
    // The window is 20 ms, which is 882 frames at 44100 Hz.
    const auto window = static_cast<size_t>(rate / 50);
    // The first and last frames are skipped so that i - 1 and i + 1 exist for the parabola.
    for (size_t i = 1; i + 1 < frames; ++i) {
        if (level(i) < 0.25f) continue;
        bool loudest = true;
        // Earlier frames in the window must be strictly quieter and later ones no louder, so a run
        // of equal peaks yields only its first frame.
        for (size_t j = i > window ? i - window : 0; j < std::min(frames, i + window) && loudest; ++j)
            loudest = j == i || (j < i ? level(j) < level(i) : level(j) <= level(i));
        if (!loudest) continue;
        const double a = level(i - 1), b = level(i), c = level(i + 1);
        // A negative bend means b stands above the mean of its neighbours. With a 0.2, b 0.9, c
        // 0.4 the bend is -1.2 and the offset is 0.5 × -0.2 / -1.2 ≈ 0.083, toward the louder
        // neighbour. A lone one-sample click (a = c) stays at i.
        const double bend = a - 2 * b + c;
        found.push_back(static_cast<double>(i) + (bend < 0 ? 0.5 * (a - c) / bend : 0.0));
    }
    return found;
}

namespace {

// The periods of the tone on the right between two frames, from one rise
// through zero to the next, in frames.
std::vector<double> tonePeriods(const std::vector<float>& stereo, int64_t from, int64_t to) {
    std::vector<double> periods;
    double lastRise = -1;
    // Clamping `to` keeps the read of frame i + 1 inside the mix, and a negative `from` starts at
    // 0.
    to = std::min(to, static_cast<int64_t>(stereo.size() / 2) - 1);
    for (int64_t i = std::max<int64_t>(from, 0); i + 1 < to; ++i) {
        const float a = stereo[static_cast<size_t>(2 * i + 1)], b = stereo[static_cast<size_t>(2 * i + 3)];
        if (a >= 0 || b < 0) continue;
        // The crossing is placed by linear interpolation: a -0.1 and b 0.3 give i + 0.25.
        const double rise = static_cast<double>(i) + a / (a - b);
        // The first rise only starts the count, so n rises give n - 1 periods.
        if (lastRise >= 0) periods.push_back(rise - lastRise);
        lastRise = rise;
    }
    return periods;
}

double median(std::vector<double> values) {
    // The vector is taken by value because nth_element reorders it. For an even count this returns
    // the upper of the two middle values, and it needs a non-empty vector.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

}  // namespace

double ToneHertz(const std::vector<float>& stereo, int64_t from, int64_t to, size_t fewest, int rate) {
    const std::vector<double> periods = tonePeriods(stereo, from, to);
    // The empty check keeps median off an empty vector even when `fewest` is 0.
    if (periods.size() < fewest || periods.empty()) return 0;
    // A median period of 100 frames at 44100 gives 441 Hz.
    return rate / median(periods);
}

int ToneBreaks(const std::vector<float>& stereo, int64_t from, int64_t to) {
    const std::vector<double> periods = tonePeriods(stereo, from, to);
    if (periods.empty()) return 0;
    const double usual = median(periods);
    // With a median of 100 frames, periods under 90 or over 110 count as breaks.
    return static_cast<int>(std::count_if(periods.begin(), periods.end(),
                                          [&](double p) { return std::abs(p / usual - 1) > 0.1; }));
}

namespace {

double outputRate() {
    return platform::Headless_AudioRate();
}

}  // namespace

double MoviePositionMilliseconds(KitHandle movie) {
    platform::gfx::ImageRecord* image = platform::gfx::GetImage(movie);
    return image && image->movie ? image->movie->position : NAN;
}

// firstMixed_ is the mixer's frame count at construction, so frame mixTaken_ of mix_ is mixer
// frame firstMixed_ + mixTaken_.
PacedOutputRun::PacedOutputRun(KitHandle movie, const OutputPace& output)
    : movie_(movie),
      output_(output),
      firstMixed_(platform::Mixer_FramesMixed()),
      nextLowWater_(output.lowWater) {}

void PacedOutputRun::Stall(int milliseconds) {
    // The stall starts at the current micros_. paceNow looks only at the most recent stall, with
    // its end inclusive.
    stalls_.push_back({micros_, micros_ + int64_t{milliseconds} * 1000});
}

void PacedOutputRun::SlowDown(double part, int milliseconds) {
    slows_.push_back({{micros_, micros_ + int64_t{milliseconds} * 1000}, part});
}

void PacedOutputRun::StarveMix(int milliseconds) {
    // This overwrites any earlier starve rather than adding another.
    starvedUntil_ = micros_ + int64_t{milliseconds} * 1000;
}

double PacedOutputRun::SilencePlayed() const {
    return static_cast<double>(silence_) / outputRate();
}

double PacedOutputRun::paceNow() const {
    if (!stalls_.empty() && micros_ <= stalls_.back().to) return 0;
    double pace = output_.pace;
    if (output_.cycle > 0) {
        const int64_t cycle = int64_t{output_.cycle} * 1000, stalled = int64_t{output_.stalled} * 1000;
        // For the first `stalled` ms of each cycle, with the phase counted from the run's start,
        // the pace is 0. The rest runs faster so that the average stays output_.pace: cycle 100
        // and stalled 25 give 0, then pace × 100/75 ≈ 1.33 × pace.
        pace = micros_ % cycle < stalled ? 0.0 : pace * cycle / static_cast<double>(cycle - stalled);
    }
    // Slows apply on (from, to], and overlapping slows multiply.
    for (const Slow& slow : slows_)
        if (micros_ > slow.span.from && micros_ <= slow.span.to) pace *= slow.part;
    return pace;
}

void PacedOutputRun::Run(int milliseconds) {
    // Because ticks are 250 µs, history_[k] holds the frames played by (k + 1) × 250 µs, which
    // playedBy and playedAt rely on.
    constexpr int64_t kTick = 250;
    const int64_t until = micros_ + int64_t{milliseconds} * 1000;
    while (micros_ < until) {
        platform::Headless_AdvanceClock(kTick);
        micros_ += kTick;
        const double pace = paceNow();
        const double before = played_;
        // At 44100 Hz and pace 1, one tick plays 11.025 frames.
        played_ += static_cast<double>(kTick) / 1e6 * outputRate() * pace;
        history_.push_back(played_);
        // The takes whose first frame the output came to in this tick.
        for (; heardTakes_ < takes_.size() && static_cast<double>(takes_[heardTakes_].first) <= played_;
             ++heardTakes_) {
            // The previous tick marked every take with first ≤ played_, so each take left here has
            // first > before and the divisor is positive. With before 100, played_ 111.025 and
            // first 105, part ≈ 0.454.
            const double part =
                (static_cast<double>(takes_[heardTakes_].first) - before) / (played_ - before);
            takes_[heardTakes_].heard = (static_cast<double>(micros_ - kTick) + part * kTick) / 1e6;
        }
        // An output at pace 0 takes nothing. Otherwise it takes until it holds more than
        // nextLowWater_ frames.
        if (pace > 0) {
            while (static_cast<double>(taken_) - played_ <= nextLowWater_)
                take();
        }
        // Game frames come every 16666 µs (1e6/60 truncated); the ticks in between only advance
        // the output.
        if (micros_ < nextFrame_) continue;
        nextFrame_ += 1'000'000 / 60;
        if (shown_ && drawnMicros_ >= 0) {
            Gfx_Present();
            presents_.push_back({micros_, drawnMicros_});
        }
        // A hold still presents, but skips the rest of this frame and delays the next one. Setting
        // drawnMicros_ to -1 keeps the next frame from presenting anything.
        if (hold_ > 0) {
            nextFrame_ += hold_;
            hold_ = 0;
            drawnMicros_ = -1;
            continue;
        }
        if (play_) {
            Mov_Seek(movie_, 0);
            Mov_Play(movie_);
            play_ = false;
            playMicros_ = micros_;
            // mixedAtPlay_ is the first mix frame made after the play.
            mixedAtPlay_ = static_cast<int64_t>(mix_.size() / 2);
            if (playStalled_ > 0) Stall(playStalled_);
            if (playHeld_ > 0) {
                nextFrame_ += playHeld_;
                playHeld_ = 0;
                drawnMicros_ = -1;
                continue;
            }
        }
        // The read comes before the drawing, so each drawing has a Told entry with the same `at`,
        // which FirstPictureSeen matches on.
        told_.push_back({micros_, Mov_Tell(movie_), MoviePositionMilliseconds(movie_)});
        if (shown_) {
            Gfx_DrawImage(0, 0, movie_, 0);
            drawnMicros_ = micros_;
        }
        if (standStill_ > 0) {
            nextFrame_ += standStill_;
            standStill_ = 0;
        }
        // This fires once: after the play, when the output has taken past the first mix frame
        // since the play, that frame is not yet heard, and the movie still reads 0.
        if (heldPlayStandStill_ > 0 && mixedAtPlay_ >= 0 && mixTaken_ > mixedAtPlay_ &&
            std::isnan(HeardAt(static_cast<double>(mixedAtPlay_))) && told_.back().position == 0) {
            nextFrame_ += heldPlayStandStill_;
            heldPlayStandStill_ = 0;
            Stall(heldPlayStalled_);
        }
    }
}

void PacedOutputRun::take() {
    // Each take re-rolls the threshold for the next, between lowWater and lowWater + waver.
    nextLowWater_ = output_.lowWater + std::uniform_int_distribution<int>(0, output_.waver)(random_);
    const bool starved = micros_ < starvedUntil_;
    for (int b = 0; b < output_.burst; ++b) {
        const double held = std::max(static_cast<double>(taken_) - played_, 0.0);
        const int frames =
            output_.block + std::uniform_int_distribution<int>(-output_.sizes, output_.sizes)(random_);
        // A starved mix gives what was mixed ahead, then silence in its place.
        const auto mixed = static_cast<int64_t>(mix_.size() / 2);
        // When starved with 300 frames mixed ahead and a block of 512, fromMix is 300 and 212
        // frames are silence.
        const int64_t fromMix = starved ? std::clamp<int64_t>(mixed - mixTaken_, 0, frames) : frames;
        // The block is heard once `held` has played at the nominal pace: held 512 at 44100 Hz and
        // pace 1 is about 11610 µs from now.
        platform::Mixer_NoteOutputTaken(
            firstMixed_ + mixTaken_,
            platform::Clock_Microseconds() + std::llround(held / (outputRate() * output_.pace) * 1e6));
        if (fromMix < frames) platform::Mixer_NoteOutputSilence(static_cast<int>(frames - fromMix));
        // What it held has played: the take is heard at once.
        takes_.push_back({taken_, held > 0 ? -1.0 : static_cast<double>(micros_) / 1e6, mixTaken_, fromMix});
        // An output that held nothing was already past every earlier take, so every take counts as
        // reached.
        if (held <= 0) heardTakes_ = takes_.size();
        taken_ += frames;
        mixTaken_ += fromMix;
        silence_ += frames - fromMix;
        if (starved) continue;
        // More is rendered to keep the mix `ahead` frames past what was taken: ahead 2048,
        // mixTaken_ 1024 and mixed 2560 give 512 more.
        const int64_t more = mixTaken_ + output_.ahead - mixed;
        if (more <= 0) continue;
        std::vector<float> part(static_cast<size_t>(more) * 2);
        platform::Mixer_Render(part.data(), static_cast<int>(more));
        mix_.insert(mix_.end(), part.begin(), part.end());
    }
}

double MoviePathAt(double from, double at, double to, double fromPosition, double toPosition, double rate) {
    // Further than it runs in that time: it ran on, and was put ahead at its end.
    if (toPosition - fromPosition > (to - from) * rate * (1 + 1e-9)) return fromPosition + (at - from) * rate;
    // With from 0, to 0.1, positions 1.0 and 1.05 and rate 1, the movie stands at 1.0 at 0.02 (the
    // max of 1.0 and 0.97) and at 1.03 at 0.08.
    return std::max(fromPosition, toPosition - (to - at) * rate);
}

double PacedOutputRun::PictureAt(double seconds) const {
    const auto micros = static_cast<int64_t>(std::llround(seconds * 1e6));
    // told_ is in time order, so upper_bound and one step back give the last read at or before
    // `seconds`.
    const auto after = std::upper_bound(told_.begin(), told_.end(), micros,
                                        [](int64_t m, const Told& t) { return m < t.at; });
    if (after == told_.begin() || (after - 1)->at < playMicros_) return 0;
    const Told& before = *(after - 1);
    // After the last read, the position is extrapolated at rate 1; exact positions are in
    // milliseconds.
    if (after == told_.end()) return before.exact / 1000.0 + static_cast<double>(micros - before.at) / 1e6;
    return MoviePathAt(static_cast<double>(before.at) / 1e6, seconds, static_cast<double>(after->at) / 1e6,
                       before.exact / 1000.0, after->exact / 1000.0, 1.0);
}

std::vector<HeardClick> PacedOutputRun::Clicks(double first, double spacing) const {
    std::vector<HeardClick> heard;
    for (const double frame : ClickFrames(mix_, platform::Headless_AudioRate())) {
        const double at = HeardAt(frame);
        if (std::isnan(at)) break;
        // The picture seen then is the one the last present showed.
        const auto present = std::upper_bound(presents_.begin(), presents_.end(), at,
                                              [](double s, const Present& p) { return s * 1e6 < p.at; });
        // The picture seen at `at` was drawn earlier by the gap between that present and its
        // drawing. Before any present, no gap is taken.
        const double late = present == presents_.begin()
                                ? 0.0
                                : static_cast<double>((present - 1)->at - (present - 1)->drawn) / 1e6;
        const double picture = PictureAt(at - late);
        // With first 0.5, spacing 1 and picture 2.47, the click is 2.5 and ahead is 0.03.
        const double click = first + spacing * std::round((picture - first) / spacing);
        heard.push_back({at, click - picture, click});
    }
    return heard;
}

double FarthestOff(const std::vector<HeardClick>& heard) {
    // The result is 0 for an empty list.
    double farthest = 0;
    for (const HeardClick& h : heard)
        farthest = std::max(farthest, std::abs(h.ahead));
    return farthest;
}

double PacedOutputRun::FirstPictureSeen() const {
    for (const Present& p : presents_) {
        // The drawing's Told is found by its time, and its Mov_Tell position in ms is returned as
        // seconds.
        if (p.drawn < playMicros_) continue;
        const auto told =
            std::find_if(told_.begin(), told_.end(), [&](const Told& t) { return t.at == p.drawn; });
        return told == told_.end() ? NAN : told->position / 1000.0;
    }
    return NAN;
}

double PacedOutputRun::playedBy(double frame) const {
    const auto after = std::lower_bound(history_.begin(), history_.end(), frame);
    if (after == history_.end()) return NAN;
    const auto tick = static_cast<double>(after - history_.begin());
    const double before = after == history_.begin() ? 0.0 : *(after - 1);
    // Tick k spans k to k + 1 ticks of 250 µs. With history 11.025 and 22.05 and frame 15 the
    // result is ≈ 1.36 × 250 µs. A tick that played nothing counts to its end.
    const double part = *after > before ? (frame - before) / (*after - before) : 1.0;
    return (tick + part) * 250e-6;
}

double PacedOutputRun::playedAt(double seconds) const {
    const double ticks = seconds / 250e-6;
    if (ticks < 1 || history_.empty()) return 0;
    // This is the tick ending at or before `seconds`, clamped to the last one. Past the end, next
    // equals history_[i], so the count stays flat. At 375 µs, i is 0 and the result lies halfway
    // to history_[1].
    const auto i = std::min(static_cast<size_t>(ticks), history_.size()) - 1;
    const double next = i + 1 < history_.size() ? history_[i + 1] : history_[i];
    return history_[i] + (next - history_[i]) * (ticks - 1 - static_cast<double>(i));
}

double PacedOutputRun::outputFrameOf(double mixFrame) const {
    if (takes_.empty() || mixFrame >= static_cast<double>(mixTaken_))
        return static_cast<double>(taken_) + mixFrame - static_cast<double>(mixTaken_);
    // A silence-only take shares mixFirst with the next take and loses to it. With take A (first
    // 0, 300 mix frames) and take B (first 512, mixFirst 300), mix frame 350 is output frame 562.
    auto t = std::upper_bound(takes_.begin(), takes_.end(), mixFrame, [](double f, const Take& take) {
        return f < static_cast<double>(take.mixFirst);
    });
    if (t == takes_.begin()) return mixFrame;
    --t;
    return static_cast<double>(t->first) + mixFrame - static_cast<double>(t->mixFirst);
}

double PacedOutputRun::HeardAt(double mixFrame) const {
    const double frame = outputFrameOf(mixFrame);
    const double atPace = playedBy(frame);
    if (output_.clock) return atPace;
    auto t = std::upper_bound(takes_.begin(), takes_.end(), frame,
                              [](double f, const Take& take) { return f < static_cast<double>(take.first); });
    if (t == takes_.begin()) return NAN;
    --t;
    if (t->heard < 0) return NAN;
    // Otherwise the frame plays at the nominal rate from the moment its take was reached, and the
    // result is the earlier of that and the paced time.
    const double atRate = t->heard + (frame - static_cast<double>(t->first)) / outputRate();
    return std::isnan(atPace) ? atRate : std::min(atRate, atPace);
}

int64_t PacedOutputRun::FrameAt(double seconds) const {
    // The output's own frame played then, and the frame of the mix in it.
    double frame = 0;
    if (output_.clock) {
        frame = playedAt(seconds);
    } else {
        // The last take the output came to by then, and how far into it.
        auto t = std::upper_bound(takes_.begin(), takes_.begin() + static_cast<std::ptrdiff_t>(heardTakes_),
                                  seconds, [](double s, const Take& take) { return s < take.heard; });
        if (t == takes_.begin()) return 0;
        const Take& last = *(t - 1);
        const double end = t != takes_.end() ? static_cast<double>(t->first) : static_cast<double>(taken_);
        // Playing at the nominal rate stops at the next take's first frame, or at taken_, so a gap
        // between takes holds the position.
        frame = std::min(static_cast<double>(last.first) + (seconds - last.heard) * outputRate(), end);
    }
    auto t = std::upper_bound(takes_.begin(), takes_.end(), frame,
                              [](double f, const Take& take) { return f < static_cast<double>(take.first); });
    if (t == takes_.begin()) return std::llround(frame);
    --t;
    if (frame >= static_cast<double>(taken_))
        return mixTaken_ + std::llround(frame - static_cast<double>(taken_));
    // Inside a take, the offset is clamped to its mix frames, so a frame in its silence gives the
    // mix frame that comes next.
    return t->mixFirst + std::min<int64_t>(std::llround(frame - static_cast<double>(t->first)), t->mixFrames);
}
