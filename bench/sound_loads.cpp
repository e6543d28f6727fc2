// Sound files loaded as a game loads them, played as music (kept whole and
// decoded as they play: the load, the first play and its first 0.1 s) and
// shown as movies (the load, the play and its first 0.1 s), wall and CPU
// time per load. Beside plain files of some megabytes (Vorbis, Opus, and a
// movie whose sound is that Vorbis file), files that a game's folder may
// hold to slow a load: "OggS" every 32 bytes, each claiming 255 segments of
// some 58 KB, in a comment (inside whole pages) or after a whole file, at
// 8.5 MB and 67 MB; and a Vorbis file of 5 KB whose 15 codebooks of 256
// entries have 32,767 dimensions each.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "platform/audio/snd.h"
#include "platform/headless/headless.h"
#include "platform/images/img.h"
#include "platform/images/mov.h"
#include "platform/system/sys.h"
#include "support/headless_platform.h"
#include "support/sound_writer.h"
#include "support/theora_writer.h"

namespace {

constexpr size_t kSmall = 8'500'000;
constexpr size_t kLarge = 67'000'000;

enum File : int {
    kPlainVorbis,
    kFalsePagesInAComment,
    kFalsePagesAfter,
    kPlainOpus,
    kOpusThenFalsePages,
    kManyDimensions,
};

std::vector<uint8_t> shortVorbis(const std::vector<std::string>& comments = {}) {
    return MakeOggVorbis(MusicLikeSound(44100 * 2, 44100), 44100, 2, comments);
}

std::vector<uint8_t> followedBy(std::vector<uint8_t> file, size_t bytes) {
    const std::vector<uint8_t> more = FalseOggPages(bytes - std::min(bytes, file.size()));
    file.insert(file.end(), more.begin(), more.end());
    return file;
}

std::vector<uint8_t> make(File kind, size_t bytes) {
    switch (kind) {
        case kPlainVorbis:
            // 40 s at the encoder's highest quality, its pages repeated to some 8.5 MB.
            return RepeatOggSound(MakeOggVorbis(MusicLikeSound(44100 * 40, 44100), 44100, 2, {}, 1.0f), 16);
        case kFalsePagesInAComment: {
            const std::vector<uint8_t> pages = FalseOggPages(bytes);
            return shortVorbis({"TITLE=" + std::string(pages.begin(), pages.end())});
        }
        case kFalsePagesAfter:
            return followedBy(shortVorbis(), bytes);
        case kPlainOpus:
            // 10 s coded at 128 kbit/s, its pages repeated to some 8.5 MB.
            return RepeatOggSound(MakeOpus(MusicLikeSound(48000 * 10, 48000)), 53);
        case kOpusThenFalsePages:
            return followedBy(MakeOpus(MusicLikeSound(48000 * 2, 48000)), bytes);
        case kManyDimensions:
            return WithExtraVorbisCodebooks(
                MakeOggVorbis(SineWave(4410, 44100, 440, 0.5, 1), 44100, 1),
                std::vector<VorbisCodebook>(15, VorbisCodebook{std::vector<uint8_t>(256, 8), 32767, true}));
    }
    return {};
}

const std::vector<uint8_t>& file(File kind, size_t bytes) {
    static std::map<std::pair<int, size_t>, std::vector<uint8_t>> made;
    auto& f = made[{kind, bytes}];
    if (f.empty()) f = make(kind, bytes);
    return f;
}

// A movie of two seconds whose sound is the file's Vorbis stream, or a plain
// movie followed by false pages.
const std::vector<uint8_t>& movie(File kind, size_t bytes) {
    static std::map<std::pair<int, size_t>, std::vector<uint8_t>> made;
    auto& m = made[{kind, bytes}];
    if (!m.empty()) return m;
    MovieSoundTrack sound;
    sound.oggVorbis = kind == kFalsePagesAfter ? shortVorbis() : file(kind, bytes);
    MovieLayout layout;
    layout.width = 64;
    layout.height = 48;
    layout.frames = 60;
    layout.paint = [](int frame, std::vector<uint32_t>& pixels) {
        std::fill(pixels.begin(), pixels.end(), frame % 2 ? 0x2040C0u : 0xC04020u);
    };
    layout.sound = &sound;
    m = MakeMovie(layout);
    if (kind == kFalsePagesAfter) m = followedBy(m, bytes);
    return m;
}

// Each iteration loads the bytes (a copy made outside the time), plays
// what loaded, and mixes its first 0.1 s.
template <class Load, class Play>
void measureLoads(benchmark::State& state, const std::vector<uint8_t>& bytes, Load load, Play play) {
    HeadlessPlatform platform;
    std::vector<float> mix(4800 * 2);
    bool loaded = false;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uint8_t> copy = bytes;
        state.ResumeTiming();
        const KitHandle h = load(std::move(copy));
        loaded = h > 0;
        if (loaded) {
            play(h);
            platform::Headless_PullAudioFloat(mix.data(), 4800);
        }
        state.PauseTiming();
        Sys_DeleteHandle(h);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["loaded"] = loaded;
    state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(bytes.size()) / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// The Vorbis files, music or a movie's sound: the file, and its size where
// it has one to choose.
void vorbisFiles(benchmark::internal::Benchmark* b) {
    b->Args({kPlainVorbis, 0})
        ->Args({kFalsePagesInAComment, kSmall})
        ->Args({kFalsePagesInAComment, kLarge})
        ->Args({kFalsePagesAfter, kSmall})
        ->Args({kFalsePagesAfter, kLarge});
}

void BM_LoadAndPlayAsMusic(benchmark::State& state) {
    measureLoads(
        state, file(static_cast<File>(state.range(0)), static_cast<size_t>(state.range(1))),
        [](std::vector<uint8_t>&& bytes) {
            Snd_SetCreateDataType(2);
            return Snd_LoadFromBytes(std::move(bytes));
        },
        [](KitHandle h) { Snd_Play(h, 3, 1); });
}
BENCHMARK(BM_LoadAndPlayAsMusic)
    ->Apply(vorbisFiles)
    ->Args({kPlainOpus, 0})
    ->Args({kOpusThenFalsePages, kSmall})
    ->Args({kManyDimensions, 0})
    ->Unit(benchmark::kMillisecond);

void BM_ShowAsMovie(benchmark::State& state) {
    measureLoads(
        state, movie(static_cast<File>(state.range(0)), static_cast<size_t>(state.range(1))),
        [](std::vector<uint8_t>&& bytes) { return Img_LoadFromMemory(bytes.data(), bytes.size()); },
        [](KitHandle h) {
            Mov_Play(h);
            Mov_Tell(h);
        });
}
BENCHMARK(BM_ShowAsMovie)->Apply(vorbisFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
