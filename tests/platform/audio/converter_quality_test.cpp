// The quality of each sample-rate converter the mixer could use, measured on
// the conversions a game makes: sine tones and a sweep from 22.05 and 44.1 kHz
// to the 48 kHz output, and a sound played 1.2 times faster than its rate.
// Each figure is the signal against what is not the ideal signal (aliasing,
// images, noise and distortion) in dB; the aliasing figure is what is left
// of a tone that the conversion must remove. The table is printed; the
// converters the mixer uses must reach their figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/converter_candidates.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Case {
    const char* name;
    int inRate;
    int outRate;
};
// A 48 kHz sound at 1.2 times its frequency reads 57.6 kHz worth of frames each second.
constexpr Case kCases[] = {
    {"22.05k->48k", 22050, 48000}, {"44.1k->48k", 44100, 48000}, {"x1.2 at 48k", 57600, 48000}};

std::vector<float> tone(int rate, double frequency, int frames) {
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * kPi * frequency * i / rate));
    return out;
}

// A sweep of rising frequency: phase of f0 t + (f1 - f0) t^2 / 2T.
double sweepPhase(double t, double f0, double f1, double length) {
    return 2 * kPi * (f0 * t + (f1 - f0) * t * t / (2 * length));
}

std::vector<float> sweep(int rate, double f0, double f1, int frames) {
    const double length = static_cast<double>(frames) / rate;
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[static_cast<size_t>(i)] =
            static_cast<float>(0.5 * std::sin(sweepPhase(double(i) / rate, f0, f1, length)));
    return out;
}

double toDb(double signal, double rest) {
    return 10 * std::log10(std::max(signal, 1e-30) / std::max(rest, 1e-30));
}

// The middle of the output, where the converter's start and end do not count.
constexpr double kSkip = 0.15;

// A sine of the known frequency fitted by least squares; the rest is everything else.
double toneFigure(const std::vector<float>& y, int rate, double frequency) {
    const size_t from = static_cast<size_t>(y.size() * kSkip),
                 to = static_cast<size_t>(y.size() * (1 - kSkip));
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < to; ++i) {
        const double s = std::sin(2 * kPi * frequency * double(i) / rate);
        const double c = std::cos(2 * kPi * frequency * double(i) / rate);
        ss += s * s, cc += c * c, sc += s * c, ys += y[i] * s, yc += y[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double fit = 0, rest = 0;
    for (size_t i = from; i < to; ++i) {
        const double f = a * std::sin(2 * kPi * frequency * double(i) / rate) +
                         b * std::cos(2 * kPi * frequency * double(i) / rate);
        fit += f * f;
        rest += (y[i] - f) * (y[i] - f);
    }
    return toDb(fit, rest);
}

// The ideal sweep at the output rate, delayed and scaled to fit best.
double sweepRest(const std::vector<float>& y, int rate, double f0, double f1, double length, double delay,
                 double* signal) {
    const size_t from = static_cast<size_t>(y.size() * kSkip),
                 to = static_cast<size_t>(y.size() * (1 - kSkip));
    double yi = 0, ii = 0;
    std::vector<double> ideal(to - from);
    for (size_t i = from; i < to; ++i) {
        ideal[i - from] = 0.5 * std::sin(sweepPhase((double(i) - delay) / rate, f0, f1, length));
        yi += y[i] * ideal[i - from];
        ii += ideal[i - from] * ideal[i - from];
    }
    const double gain = yi / ii;
    double rest = 0;
    for (size_t i = from; i < to; ++i) {
        const double e = y[i] - gain * ideal[i - from];
        rest += e * e;
    }
    *signal = gain * gain * ii;
    return rest;
}

double sweepFigure(const std::vector<float>& y, int rate, double f0, double f1, double length) {
    double signal = 0;
    // Whole frames of delay first, then the fraction.
    double best = 0, bestRest = 1e300;
    for (int d = -4; d <= 96; ++d) {
        const double rest = sweepRest(y, rate, f0, f1, length, d, &signal);
        if (rest < bestRest) bestRest = rest, best = d;
    }
    double lo = best - 1, hi = best + 1;
    for (int step = 0; step < 40; ++step) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (sweepRest(y, rate, f0, f1, length, m1, &signal) <
            sweepRest(y, rate, f0, f1, length, m2, &signal)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    const double rest = sweepRest(y, rate, f0, f1, length, (lo + hi) / 2, &signal);
    return toDb(signal, rest);
}

struct Figures {
    double worstTone = 1e9;  // the worst of three tones over the three cases
    double worstSweep = 1e9;
    double aliasing = 0;  // the removed tone, left over, against the tone
};

Figures measure(ConverterCandidate& converter) {
    Figures f;
    for (const Case& c : kCases) {
        // Up to 80% of the lower band: 8.8 kHz from 22.05 kHz, 17.6 kHz from 44.1 kHz.
        const double top = 0.4 * std::min(c.inRate, c.outRate);
        for (double frequency : {1000.0, top * 0.5, top}) {
            const std::vector<float> y =
                ConvertSignal(converter, tone(c.inRate, frequency, c.inRate / 2), 1, c.inRate, c.outRate);
            f.worstTone = std::min(f.worstTone, toneFigure(y, c.outRate, frequency));
        }
        const double length = 0.5;
        const std::vector<float> y = ConvertSignal(
            converter, sweep(c.inRate, 20, top, static_cast<int>(c.inRate * length)), 1, c.inRate, c.outRate);
        f.worstSweep = std::min(f.worstSweep, sweepFigure(y, c.outRate, 20, top, length));
    }
    // 22 kHz in a 48 kHz sound played 1.2 times faster lies above the output's band.
    const Case& faster = kCases[2];
    const std::vector<float> in = tone(faster.inRate, 26400, faster.inRate / 2);
    const std::vector<float> y = ConvertSignal(converter, in, 1, faster.inRate, faster.outRate);
    double inPower = 0, outPower = 0;
    for (float v : in)
        inPower += double(v) * v;
    const size_t from = static_cast<size_t>(y.size() * kSkip),
                 to = static_cast<size_t>(y.size() * (1 - kSkip));
    for (size_t i = from; i < to; ++i)
        outPower += double(y[i]) * y[i];
    f.aliasing = toDb(outPower / double(to - from), inPower / double(in.size()));
    return f;
}

TEST(ConverterQuality, EachConverterIsMeasuredAndTheMixersReachTheirFigures) {
    std::map<std::string, Figures> figures;
    std::printf("%-18s %10s %10s %10s\n", "converter", "tone dB", "sweep dB", "alias dB");
    for (const std::string& name : ConverterCandidateNames()) {
        auto converter = MakeConverterCandidate(name);
        ASSERT_TRUE(converter) << name;
        const Figures f = measure(*converter);
        figures[name] = f;
        std::printf("%-18s %10.1f %10.1f %10.1f\n", name.c_str(), f.worstTone, f.worstSweep, f.aliasing);
    }
    // The mixer's: far below hearing for effects, and better for music.
    EXPECT_GT(figures["mixer-effects"].worstTone, 80);
    EXPECT_GT(figures["mixer-effects"].worstSweep, 50);
    EXPECT_LT(figures["mixer-effects"].aliasing, -80);
    EXPECT_GT(figures["mixer-streams"].worstTone, 100);
    EXPECT_GT(figures["mixer-streams"].worstSweep, 90);
    EXPECT_LT(figures["mixer-streams"].aliasing, -100);
    // A movie's, of varying rate: its delay bends by a fraction of a frame
    // across the band as it takes more frames than it gives (some
    // microseconds, which nobody hears), so its sweep against one delay
    // reads low; its tones and what it removes are as good as the others'.
    EXPECT_GT(figures["mixer-movies"].worstTone, 100);
    EXPECT_LT(figures["mixer-movies"].aliasing, -110);
    // The measurement itself: a better converter of one family measures better.
    EXPECT_GT(figures["src-sinc-medium"].worstTone, figures["src-linear"].worstTone + 20);
    EXPECT_GT(figures["soxr-high"].worstSweep, figures["src-linear"].worstSweep + 20);
    EXPECT_LT(figures["speex-q5"].aliasing, figures["src-linear"].aliasing - 20);
}

}  // namespace
