// Movies shown as pictures, 1280 x 720 at 30 frames a second with a keyframe
// every 64 frames: the seek from the start to one minute and to ten minutes
// in, and back from ten minutes to one (a seek and the frame it shows, as the
// seek effect and the re-apply after a load ask for it); the load; and one
// second of a movie playing in steps of a 60 Hz frame, its sound mixed as it
// plays, with a stereo 44.1 kHz Vorbis track and without: the processor time
// of the whole process per second of movie, and of the mix alone. Where
// these were written (8 shared cores), a seek took 17 ms to one minute and
// 34 ms to ten minutes, decoding from the keyframe before; from the start it
// had taken 2.2 s and 22 s. And the sound against its picture on outputs of
// paces of their own: how far off its picture the sound is heard, the
// pitch of its tone, and the processor time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/images/img.h"
#include "platform/images/mov.h"
#include "platform/system/sys.h"
#include "support/cpu_clock.h"
#include "support/headless_platform.h"
#include "support/movie_sync.h"
#include "support/sound_writer.h"
#include "support/theora_writer.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFps = 30;

// Soft bands that drift over a gradient and blocks that move: a picture the
// encoder codes in some kilobytes a frame, as a game's opening movie.
void paint(int frame, std::vector<uint32_t>& pixels) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int r = 128 + static_cast<int>(90 * std::sin((x + frame) / 53.0));
            const int g = ((x + 3 * frame) / 80 + y / 80) % 2 ? 170 : 70;
            const int b = 60 + y / 5;
            pixels[static_cast<size_t>(y) * kWidth + x] =
                static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
        }
}

// 128 frames of the benchmark's size, written the given number of times.
MovieLayout layoutRepeating(int repeats) {
    MovieLayout layout;
    layout.width = kWidth;
    layout.height = kHeight;
    layout.fps = kFps;
    layout.frames = 128;
    layout.repeats = repeats;
    layout.quality = 16;
    layout.paint = paint;
    return layout;
}

// 128 frames written again and again: 18,048 frames, ten minutes and 1.6 s.
const std::vector<uint8_t>& tenMinutes() {
    static const std::vector<uint8_t> file = MakeMovie(layoutRepeating(141));
    return file;
}

const std::vector<uint8_t>& twentySeconds(bool withSound) {
    static MovieSoundTrack track;
    const auto make = [](bool sound) {
        MovieLayout layout = layoutRepeating(5);
        if (sound) {
            track.samples = SineWave(44100 * 22, 44100, 330, 0.3, 2);
            layout.sound = &track;
        }
        return MakeMovie(layout);
    };
    static const std::vector<uint8_t> with = make(true), without = make(false);
    return withSound ? with : without;
}

KitHandle load(const std::vector<uint8_t>& file) {
    return Img_LoadFromMemory(file.data(), file.size());
}

// From the start to the argument's seconds.
void BM_MovieSeekFromStart(benchmark::State& state) {
    HeadlessPlatform platform;
    const KitHandle movie = load(tenMinutes());
    if (movie <= 0) {
        state.SkipWithError("the movie does not load");
        return;
    }
    const int target = static_cast<int>(state.range(0)) * 1000;
    for (auto _ : state) {
        state.PauseTiming();
        Mov_Seek(movie, 0);
        Mov_Tell(movie);
        state.ResumeTiming();
        Mov_Seek(movie, target);
        benchmark::DoNotOptimize(Mov_Tell(movie));
    }
    state.counters["file_MB"] = static_cast<double>(tenMinutes().size()) / 1e6;
    Sys_DeleteHandle(movie);
}
BENCHMARK(BM_MovieSeekFromStart)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_MovieSeekBackFromTenMinutes(benchmark::State& state) {
    HeadlessPlatform platform;
    const KitHandle movie = load(tenMinutes());
    if (movie <= 0) {
        state.SkipWithError("the movie does not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Mov_Seek(movie, 600000);
        Mov_Tell(movie);
        state.ResumeTiming();
        Mov_Seek(movie, 60000);
        benchmark::DoNotOptimize(Mov_Tell(movie));
    }
    Sys_DeleteHandle(movie);
}
BENCHMARK(BM_MovieSeekBackFromTenMinutes)->Unit(benchmark::kMillisecond);

// A load reads the whole file once (its frames, its keyframes and the pages
// of its sound): the ten minutes without sound, and 20 s with and without.
void BM_MovieLoad(benchmark::State& state) {
    HeadlessPlatform platform;
    const std::vector<uint8_t>& file =
        state.range(0) == 0 ? tenMinutes() : twentySeconds(state.range(0) == 2);
    for (auto _ : state) {
        const KitHandle movie = load(file);
        if (movie <= 0) {
            state.SkipWithError("the movie does not load");
            return;
        }
        state.PauseTiming();
        Sys_DeleteHandle(movie);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}
// The argument: 0 the ten minutes, 1 the 20 s without sound, 2 with.
BENCHMARK(BM_MovieLoad)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The argument: 1 with the sound track, 0 without.
void BM_MoviePlaysOneSecond(benchmark::State& state) {
    HeadlessPlatform platform;
    const KitHandle movie = load(twentySeconds(state.range(0) != 0));
    if (movie <= 0) {
        state.SkipWithError("the movie does not load");
        return;
    }
    const int rate = platform::Headless_AudioRate();
    std::vector<float> mix(static_cast<size_t>(rate / 60 + 1) * 2);
    double cpu = 0, mixCpu = 0;
    int seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Mov_Seek(movie, 0);
        Mov_Play(movie);
        Mov_Tell(movie);
        state.ResumeTiming();
        const double c0 = CpuClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        for (int frame = 0; frame < 60; ++frame) {
            platform::Headless_AdvanceClock(1000000 / 60);
            benchmark::DoNotOptimize(Mov_Tell(movie));
            const double m0 = CpuClockSeconds(CLOCK_THREAD_CPUTIME_ID);
            platform::Headless_PullAudioFloat(mix.data(), rate / 60);
            mixCpu += CpuClockSeconds(CLOCK_THREAD_CPUTIME_ID) - m0;
        }
        cpu += CpuClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
        ++seconds;
    }
    state.counters["process_cpu_ms_per_s"] = cpu * 1e3 / std::max(seconds, 1);
    // Headless, the mix is made by the thread that pulls it: what the sound costs.
    state.counters["mix_cpu_ms_per_s"] = mixCpu * 1e3 / std::max(seconds, 1);
    Sys_DeleteHandle(movie);
}
BENCHMARK(BM_MoviePlaysOneSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 20 s of a small movie whose sound clicks every half second on the left
// and holds a 1 kHz tone on the right, on an output of a pace of its own
// (as tests/support/movie_sync.h models it): the clicks heard furthest off
// their picture and on average, either way; the tone's pitch furthest off
// its own, second by second, as the output plays it, and the breaks in it a
// second (the sound's jumps, where the output's pace is beyond the nudge);
// the processor time of the process per second of movie.
void BM_MovieSoundOnAPacedOutput(benchmark::State& state) {
    struct Output {
        const char* name;
        OutputPace pace;
    };
    static const Output outputs[] = {
        {"device at its rate", {1.0, 512, 1, 512, 2048}},
        {"disk driver 3 % fast", {1.03, 512, 1, 0, 2048, false}},
        {"disk driver 6.5 % slow", {0.935, 512, 1, 0, 2048, false}},
        {"device 10 % fast", {1.10, 512, 1, 512, 2048, false}},
        {"device 10 % slow", {0.90, 512, 1, 512, 2048, false}},
        {"device that takes 85 ms at once", {1.0, 512, 8, 512, 2048}},
        {"device 60 % slow", {0.4, 512, 1, 512, 2048, false}},
        {"device 90 % slow", {0.1, 512, 1, 512, 2048, false}},
        {"disk driver three times as fast", {3.0, 512, 1, 0, 2048, false}},
        {"output that stalls 40 ms and catches up in the next 40",
         {1.0, 512, 1, 512, 2048, false, 0, 0, 80, 40}},
    };
    const Output& output = outputs[state.range(0)];
    state.SetLabel(output.name);
    static const MovieSoundTrack track = ClicksAndTone(22, 0.25, 0.5, 1000);
    static const std::vector<uint8_t> file = [] {
        MovieLayout layout;
        layout.width = layout.height = 16;
        layout.frames = 22 * 30;
        layout.quality = 63;
        layout.paint = [](int, std::vector<uint32_t>& pixels) {
            std::fill(pixels.begin(), pixels.end(), 0x808080u);
        };
        layout.sound = &track;
        return MakeMovie(layout);
    }();
    HeadlessPlatform platform;
    double worst = 0, sum = 0, worstPitch = 0, cpu = 0;
    int clicks = 0, runs = 0, breaks = 0;
    for (auto _ : state) {
        const KitHandle movie = load(file);
        if (movie <= 0) {
            state.SkipWithError("the movie does not load");
            return;
        }
        PacedOutputRun run(movie, output.pace);
        run.Run(1000);
        run.Play();
        const double c0 = CpuClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        run.Run(20000);
        cpu += CpuClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
        for (const HeardClick& h : run.Clicks(0.25, 0.5)) {
            worst = std::max(worst, std::abs(h.ahead));
            sum += std::abs(h.ahead);
            ++clicks;
        }
        breaks += ToneBreaks(run.Mix(), run.FrameAt(2), run.FrameAt(20));
        const double heardRate = output.pace.clock ? output.pace.pace : 1.0;
        for (int second = 2; second < 20; ++second) {
            const double hertz = ToneHertz(run.Mix(), run.FrameAt(second), run.FrameAt(second + 1),
                                           static_cast<size_t>(800 * std::min(output.pace.pace, 1.0)),
                                           platform::Headless_AudioRate());
            if (hertz > 0) worstPitch = std::max(worstPitch, std::abs(hertz * heardRate / 1000 - 1));
        }
        ++runs;
        Sys_DeleteHandle(movie);
    }
    state.counters["worst_off_ms"] = worst * 1e3;
    state.counters["mean_off_ms"] = sum * 1e3 / std::max(clicks, 1);
    state.counters["worst_pitch_pct"] = worstPitch * 100;
    state.counters["tone_breaks_per_s"] = breaks / (18.0 * std::max(runs, 1));
    state.counters["process_cpu_ms_per_s"] = cpu * 1e3 / (20.0 * std::max(runs, 1));
}
BENCHMARK(BM_MovieSoundOnAPacedOutput)->DenseRange(0, 9)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
