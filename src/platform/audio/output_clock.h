// The output's clock, learnt from the frames it takes: which output frame is
// heard at a time of the platform clock, and how many frames the output
// plays a second. Used by the one thread that takes the mix. Internal to the
// platform.
#pragma once

#include <cstdint>

namespace platform {

class OutputClock {
  public:
    // Forgets all it learnt: the output plays at its nominal rate until
    // its takes say otherwise.
    void Reset(double nominalRate);
    // The output took frames from `frame` on, to be heard from `micros` on.
    void NoteTaken(int64_t frame, int64_t micros);
    // Whether a take was noted since the reset.
    bool Known() const { return known_; }
    // The output frame heard at Micros(), and frames a second of the platform clock.
    double Frame() const { return frame_; }
    int64_t Micros() const { return micros_; }
    double Rate() const { return rate_; }

  private:
    // Starts the frame heard afresh at a take, known as well as one take
    // tells it and no longer tied to the rate; the rate stays as it was.
    void restart(int64_t frame, int64_t micros);
    // Starts it afresh at a take off the clock; the second such take in a
    // row sets the rate to the pace of the takes since the first.
    void restartAgain(int64_t frame, int64_t micros);
    // The frames taken a second from one take to another, within the bounds of a pace.
    double paceSince(int64_t fromFrame, int64_t fromMicros, int64_t frame, int64_t micros) const;

    double nominal_ = 0;
    bool known_ = false;
    double frame_ = 0;  // at micros_
    int64_t micros_ = 0;
    double rate_ = 0;
    int64_t restartFrame_ = 0;  // the take at which the frame heard last started afresh
    int64_t restartMicros_ = 0;
    // In frames² and (frames a second)²: a take's wavering, how far the
    // rate wanders in a second, and the most the rate is uncertain by.
    double takeVariance_ = 0;
    double wanderVariance_ = 0;
    double mostRateVariance_ = 0;
    // How uncertain the frame and the rate are, and how tied: variances
    // and their covariance.
    double frameVariance_ = 0;
    double covariance_ = 0;
    double rateVariance_ = 0;
    double waver_ = 0;    // how far ahead of the clock a take stood lately, in seconds
    double lastOff_ = 0;  // how far ahead of it the last take stood
    double drift_ = 0;    // how far ahead of it takes stood on average lately
    // The takes that started the frame heard afresh one after another: the
    // first of them, while the run lasts.
    bool offRun_ = false;
    int runTakes_ = 0;  // after the first
    int64_t runFrame_ = 0;
    int64_t runMicros_ = 0;
};

// The rate at which an output plays what it takes, from the pace its clock
// keeps (`pace` frames a second, as learnt): that pace while it is a clock's,
// the nominal rate once it is plainly none (a driver that sleeps between its
// takes, a device that falls behind, each playing a take at its nominal
// rate), and in between no jump.
double Output_HeardRate(double pace, double nominalRate);

// When the frames a device takes are heard: once it has played those it took
// before (about the buffer SDL says it keeps), and frames of a burst of takes
// once those before them have played, at Output_HeardRate. Heard as soon as
// taken, a burst would tell the clock a rate far off the device's. Used by the
// one thread that takes the mix.
class DeviceTakes {
  public:
    // The device takes `frames` now, at `nominalRate`; the output keeps a
    // pace of `pace` frames a second, as its clock has learnt.
    int64_t HeardMicros(int64_t nowMicros, int frames, double nominalRate, double pace);

  private:
    bool known_ = false;
    int64_t lastTake_ = 0;
    int64_t lastHeard_ = 0;
    double lastNominal_ = 0;  // how long the last take lasts at the nominal rate, in microseconds
    double lastLasts_ = 0;    // and at the rate the output plays it
};

}  // namespace platform
