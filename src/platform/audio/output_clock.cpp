#include "platform/audio/output_clock.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// The times a device asks for frames waver by milliseconds, and an output may
// leave gaps (silence where it had nothing to take, or a late ask), after which
// frames are heard later while the device's clock ran on: so the frame heard
// and the rate are learnt apart, by a Kalman filter over both. A take further
// behind the clock than takes have lately stood ahead of it, by more than this,
// and as much further behind than the take before, follows a gap: the frame
// heard starts afresh there, and the rate is learnt again only from the takes
// after it, so that no gap reads as a slow clock.
constexpr double kGapSeconds = 0.003;
// How long the takes' wavering is remembered.
constexpr double kWaverSeconds = 2.0;
// A take further off than this either way, or at no time after the last,
// starts the frame heard afresh whatever the takes' wavering (a stall, an
// output started again, frames taken while no time passed).
constexpr double kStallSeconds = 0.03;
// How far a take's time is taken to waver (a standard deviation).
constexpr double kTakeWaverSeconds = 0.0015;
// How far the rate is taken to wander, as a part of it, over a second (a
// standard deviation): enough to follow another device's clock within a
// second or two, little enough that a take's wavering moves the rate by
// hundredths of a percent.
constexpr double kRateWander = 7e-4;
// Takes that stand on one side of the clock on average over this long, by more
// than its wavering averages to, say that the rate has changed: the frame heard
// starts afresh, and the rate is set to the pace the takes kept since the last
// such start and learnt on from there, as uncertain as kRelearntOff.
constexpr double kDriftSeconds = 0.1;
constexpr double kLostRateSeconds = 0.002;
constexpr double kRelearntOff = 0.1;
// Real devices' clocks are off their rates by hundredths of a percent, cheap
// ones by some tenths: the rate starts out as uncertain as this, and never
// grows more uncertain.
constexpr double kMostOff = 0.02;
// An output whose pace is further off its rate than this is no clock that runs
// so, and plays what it takes at its nominal rate: up to this at its pace, from
// twice this on at its nominal rate, in between at a rate between.
constexpr double kFarthestClock = 0.01;
// But an output may keep a pace far from its clock's (a driver that sleeps
// longer or shorter than it plays, a device that falls behind), and its frames
// are heard at that pace, so the rate is learnt as far as it lies, up to
// kFarthestPace times either way. Every take then falls off the clock: takes in
// a row that start the frame heard afresh, over kPaceSeconds and kPaceTakes of
// them, set the rate to their pace. A gap or a stall alone changes nothing, as
// a pace measured over fewer or shorter takes would be far off.
constexpr double kFarthestPace = 100;
constexpr double kPaceSeconds = 0.1;
constexpr int kPaceTakes = 2;

double square(double x) {
    return x * x;
}

}  // namespace

void OutputClock::Reset(double nominalRate) {
    *this = OutputClock();
    nominal_ = rate_ = nominalRate;
    takeVariance_ = square(kTakeWaverSeconds * nominalRate);
    wanderVariance_ = square(kRateWander * nominalRate);
    rateVariance_ = mostRateVariance_ = square(kMostOff * nominalRate);
}

void OutputClock::restart(int64_t frame, int64_t micros) {
    frame_ = static_cast<double>(frame);
    micros_ = micros;
    restartFrame_ = frame;
    restartMicros_ = micros;
    frameVariance_ = takeVariance_;
    covariance_ = 0;
    lastOff_ = 0;
    drift_ = 0;
}

double OutputClock::paceSince(int64_t fromFrame, int64_t fromMicros, int64_t frame, int64_t micros) const {
    return std::clamp(static_cast<double>(frame - fromFrame) / static_cast<double>(micros - fromMicros) * 1e6,
                      nominal_ / kFarthestPace, nominal_ * kFarthestPace);
}

void OutputClock::restartAgain(int64_t frame, int64_t micros) {
    if (!offRun_) {
        offRun_ = true;
        runTakes_ = 0;
        runFrame_ = frame;
        runMicros_ = micros;
    } else if (++runTakes_ >= kPaceTakes && micros - runMicros_ >= kPaceSeconds * 1e6 && frame > runFrame_) {
        rate_ = paceSince(runFrame_, runMicros_, frame, micros);
        rateVariance_ = std::max(rateVariance_, square(kRelearntOff * rate_));
    }
    restart(frame, micros);
}

void OutputClock::NoteTaken(int64_t frame, int64_t micros) {
    if (!known_) {
        known_ = true;
        restart(frame, micros);
        return;
    }
    if (std::abs(drift_) > kLostRateSeconds) {
        // The takes since the clock last started afresh had no gap: over
        // some takes, their pace is the output's.
        if (micros - restartMicros_ >= kPaceSeconds * 1e6 && frame > restartFrame_)
            rate_ = paceSince(restartFrame_, restartMicros_, frame, micros);
        rateVariance_ = std::max(rateVariance_, square(kRelearntOff * rate_));
        restartAgain(frame, micros);
        return;
    }
    // Where the clock puts the take, and how sure it is of that.
    const double seconds = static_cast<double>(micros - micros_) / 1e6;
    const double step = std::max(seconds, 0.0);
    const double expected = frame_ + rate_ * step;
    const double frameVariance = frameVariance_ + 2 * step * covariance_ + step * step * rateVariance_;
    const double covariance = covariance_ + step * rateVariance_;
    // Wandering makes the rate no more uncertain than a device's clock can be off.
    const double rateVariance =
        std::min(rateVariance_ + wanderVariance_ * step, std::max(mostRateVariance_, rateVariance_));
    const double off = static_cast<double>(frame) - expected;
    const double offSeconds = off / nominal_;
    waver_ *= std::exp(-step / kWaverSeconds);
    const bool gap = offSeconds < -(kGapSeconds + waver_) && offSeconds < lastOff_ - kGapSeconds;
    lastOff_ = offSeconds;
    if (seconds <= 0 || std::abs(offSeconds) > kStallSeconds || gap) {
        rateVariance_ = rateVariance;
        restartAgain(frame, micros);
        return;
    }
    offRun_ = false;
    waver_ = std::max(waver_, offSeconds);
    drift_ += (offSeconds - drift_) * std::min(step / kDriftSeconds, 1.0);
    const double offVariance = frameVariance + takeVariance_;
    const double frameGain = frameVariance / offVariance;
    const double rateGain = covariance / offVariance;
    frame_ = expected + frameGain * off;
    micros_ = micros;
    rate_ = std::clamp(rate_ + rateGain * off, nominal_ / kFarthestPace, nominal_ * kFarthestPace);
    frameVariance_ = (1 - frameGain) * frameVariance;
    covariance_ = (1 - frameGain) * covariance;
    rateVariance_ = rateVariance - rateGain * covariance;
}

double Output_HeardRate(double pace, double nominalRate) {
    const double off = pace / nominalRate - 1;
    const double followed = std::clamp(off, -kFarthestClock, kFarthestClock) *
                            std::clamp(2 - std::abs(off) / kFarthestClock, 0.0, 1.0);
    return nominalRate * (1 + followed);
}

int64_t DeviceTakes::HeardMicros(int64_t nowMicros, int frames, double nominalRate, double pace) {
    int64_t heard = nowMicros + std::llround(frames * 1e6 / nominalRate);
    // Back to back: SDL's disk driver, at twice its rate, still takes a
    // block no sooner than half a block after the one before.
    if (known_ && static_cast<double>(nowMicros - lastTake_) < lastNominal_ / 4)
        heard = std::max<int64_t>(heard, lastHeard_ + std::llround(lastLasts_));
    known_ = true;
    lastTake_ = nowMicros;
    lastHeard_ = heard;
    lastNominal_ = frames * 1e6 / nominalRate;
    lastLasts_ = frames * 1e6 / Output_HeardRate(pace, nominalRate);
    return heard;
}

}  // namespace platform
