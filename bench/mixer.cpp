// One second of 48 kHz stereo mixed from a streamed Vorbis BGM at 44.1 kHz, a
// streamed 22.05 kHz BGS and 32 SE voices of mixed rates (and again with a
// quarter of them at a changed frequency): the time per second of sound is
// the fraction of one core the mixer takes. Also the engine's Vorbis decoding against
// libvorbisfile's own ov_read loop over the same file, and one second of
// 44.1 kHz stereo WAV decoded from 16-bit PCM, IMA ADPCM and Microsoft ADPCM
// (CPU time per second of sound), and one second mixed of a short loop near
// the end of a long GSM 6.10 sound.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/size_limits.h"
#include "platform/audio/snd.h"
#include "platform/audio/sound_decoder.h"
#include "platform/headless/headless.h"
#include "support/converter_candidates.h"
#include "support/headless_platform.h"
#include "support/sound_writer.h"

namespace {

constexpr int kRate = 48000;

const std::vector<uint8_t>& bgmFile() {
    static const std::vector<uint8_t> file = MakeOggVorbis(MusicLikeSound(44100 * 20, 44100), 44100, 2);
    return file;
}

std::vector<int16_t> toPcm(const std::vector<float>& v) {
    std::vector<int16_t> out;
    out.reserve(v.size());
    for (float f : v)
        out.push_back(static_cast<int16_t>(f * 30000));
    return out;
}

KitHandle load(const std::vector<uint8_t>& file, int dataType) {
    Snd_SetCreateDataType(dataType);
    return Snd_LoadFromMemory(file.data(), static_cast<int64_t>(file.size()));
}

void BM_MixOneSecond(benchmark::State& state) {
    HeadlessPlatform platform;
    const KitHandle bgm = load(bgmFile(), 2);
    Snd_SetVolume255(bgm, 250);
    Snd_Play(bgm, 3, 1);
    const KitHandle bgs = load(MakeWav(toPcm(SineWave(22050 * 3, 22050, 150, 0.3, 1)), 22050, 1), 2);
    Snd_Play(bgs, 3, 1);
    const int seRates[] = {22050, 44100, 48000, 32000};
    std::vector<KitHandle> ses;
    for (int i = 0; i < 32; ++i) {
        const int rate = seRates[i % 4];
        if (i < 4)
            ses.push_back(load(
                MakeWav(toPcm(SineWave(rate / 2, rate, 500 + 40 * i, 0.1, 1 + i % 2)), rate, 1 + i % 2), 0));
        else
            ses.push_back(Snd_Duplicate(ses[static_cast<size_t>(i % 4)]));
        if (i % 4 == 3 && i / 4 < state.range(0)) Snd_SetFrequency(ses.back(), rate * 6 / 5);
        Snd_SetVolume255(ses.back(), 120 + i);
        Snd_Play(ses.back(), 3, 1);
    }
    std::vector<float> out(static_cast<size_t>(kRate) * 2);
    for (auto _ : state) {
        platform::Headless_PullAudioFloat(out.data(), kRate);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["core_fraction"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Snd_DeleteAll();
}
// The argument: how many SE voices play at a changed frequency, which resamples them while they play.
BENCHMARK(BM_MixOneSecond)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 300 s GSM 6.10 sound at 8 kHz loaded to be kept compressed, looping
// 100 ms at 290 s: one second of the mix per iteration. GSM cannot seek, so
// were it streamed each wrap would decode it again from its start.
void BM_GsmShortLoopNearTheEnd(benchmark::State& state) {
    HeadlessPlatform platform;
    const int rate = 8000;
    const KitHandle h =
        load(MakeWavWithLibsndfile(SineWave(rate * 300, rate, 300, 0.3, 1), rate, 1, SF_FORMAT_GSM610), 2);
    Snd_SetLoopStartSample(h, rate * 290);
    Snd_SetLoopEndSample(h, rate * 290 + rate / 10);
    Snd_Play(h, 3, 1);
    Snd_SetPositionSample(h, rate * 290);
    if (Snd_IsPlaying(h) != 1) {
        state.SkipWithError("the GSM sound does not play");
        return;
    }
    std::vector<float> out(static_cast<size_t>(kRate) * 2);
    for (auto _ : state) {
        platform::Headless_PullAudioFloat(out.data(), kRate);
        benchmark::DoNotOptimize(out.data());
    }
    Snd_DeleteAll();
}
BENCHMARK(BM_GsmShortLoopNearTheEnd)->Unit(benchmark::kMillisecond);

// Each candidate converter on the conversions of the mix above, alone: the
// streamed BGM (stereo, 44.1 kHz) and BGS (mono, 22.05 kHz) to 48 kHz and 8
// sound effects, half of them stereo, at 1.2 times their 48 kHz rate; one
// second of output per iteration, in the mixer's slices. The quality of each
// is in the converter quality test.
void BM_ConverterOneSecond(benchmark::State& state, const std::string& name) {
    struct Voice {
        std::unique_ptr<ConverterCandidate> converter;
        int channels;
        std::vector<float> input;
        long at = 0;
    };
    std::vector<Voice> voices;
    auto add = [&](int channels, int inRate) {
        Voice v{MakeConverterCandidate(name), channels, SineWave(inRate, inRate, 440, 0.2, channels)};
        v.converter->Start(channels, inRate, kRate);
        voices.push_back(std::move(v));
    };
    add(2, 44100);
    add(1, 22050);
    for (int i = 0; i < 8; ++i)
        add(1 + i % 2, kRate * 6 / 5);
    std::vector<float> out(512 * 2);
    for (auto _ : state) {
        for (Voice& v : voices) {
            const long frames = static_cast<long>(v.input.size()) / v.channels;
            for (long made = 0; made < kRate;) {
                if (v.at >= frames) v.at = 0;
                long used = 0;
                made +=
                    v.converter->Process(v.input.data() + v.at * v.channels, std::min(frames - v.at, 512L),
                                         &used, out.data(), std::min<long>(512, kRate - made));
                v.at += used;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
}

void BM_VorbisEngineDecoder(benchmark::State& state) {
    auto image = std::make_shared<const std::vector<uint8_t>>(bgmFile());
    std::vector<float> block(4096 * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        platform::SoundDecoder decoder;
        platform::Decoder_Open(decoder, image);
        for (int64_t n; (n = platform::Decoder_Read(decoder, block.data(), 4096)) > 0;)
            frames += n;
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_VorbisEngineDecoder)->Unit(benchmark::kMillisecond);

// A chain of links each of codebooks that reach the ceiling of a link's
// entries (books that nothing uses, as cheap to write as a few bytes a
// book), opened and played through: each link builds its books as it comes
// to play. Arg: the links, one and as many as the ceiling of a chain's
// entries lets through (a chain of 256 such links, 968 KB, took 24 s and
// 9.7 s of processor time on a busy machine).
void BM_OpenVorbisChainOfLargestBooks(benchmark::State& state) {
    const std::vector<uint8_t> plain = MakeOggVorbis(SineWave(441, 44100, 440, 0.5, 1), 44100, 1);
    const std::vector<uint8_t> link = WithExtraVorbisCodebooks(
        plain, static_cast<int>(kMaxVorbisLinkEntries / kMaxVorbisBookEntries) - 1, kMaxVorbisBookEntries);
    auto image =
        std::make_shared<const std::vector<uint8_t>>(JoinAsOggChain(link, static_cast<int>(state.range(0))));
    std::vector<float> block(4096 * 2);
    for (auto _ : state) {
        platform::SoundDecoder decoder;
        if (!platform::Decoder_Open(decoder, image)) {
            state.SkipWithError("the chain did not open");
            return;
        }
        while (platform::Decoder_Read(decoder, block.data(), 4096) > 0) {
        }
    }
    state.counters["file_KiB"] = static_cast<double>(image->size()) / 1024;
}
BENCHMARK(BM_OpenVorbisChainOfLargestBooks)
    ->Arg(1)
    ->Arg(static_cast<int>(kMaxVorbisChainEntries / kMaxVorbisLinkEntries))
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One second of music as a WAV of the form given, opened and decoded whole
// per iteration, as an effect is when it loads.
void BM_WavDecodeOneSecond(benchmark::State& state, int form) {
    auto image = std::make_shared<const std::vector<uint8_t>>(
        MakeWavWithLibsndfile(MusicLikeSound(44100, 44100), 44100, 2, form));
    std::vector<float> block(4096 * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        platform::SoundDecoder decoder;
        if (!platform::Decoder_Open(decoder, image)) {
            state.SkipWithError("the WAV did not open");
            return;
        }
        for (int64_t n; (n = platform::Decoder_Read(decoder, block.data(), 4096)) > 0;)
            frames += n;
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK_CAPTURE(BM_WavDecodeOneSecond, Pcm16, SF_FORMAT_PCM_16)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WavDecodeOneSecond, ImaAdpcm, SF_FORMAT_IMA_ADPCM)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WavDecodeOneSecond, MsAdpcm, SF_FORMAT_MS_ADPCM)->Unit(benchmark::kMicrosecond);

struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

size_t memRead(void* out, size_t size, size_t count, void* source) {
    auto& f = *static_cast<MemoryFile*>(source);
    const size_t n = std::min(size * count, f.bytes->size() - f.at);
    std::memcpy(out, f.bytes->data() + f.at, n);
    f.at += n;
    return size ? n / size : 0;
}

void BM_VorbisOvRead(benchmark::State& state) {
    std::vector<char> block(4096 * 4);
    int64_t frames = 0;
    for (auto _ : state) {
        MemoryFile file{&bgmFile()};
        OggVorbis_File vf;
        ov_open_callbacks(&file, &vf, nullptr, 0, ov_callbacks{memRead, nullptr, nullptr, nullptr});
        int section = 0;
        for (long n; (n = ov_read(&vf, block.data(), static_cast<int>(block.size()), 0, 2, 1, &section)) > 0;)
            frames += n / 4;
        ov_clear(&vf);
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_VorbisOvRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    for (const std::string& name : ConverterCandidateNames())
        benchmark::RegisterBenchmark(("BM_ConverterOneSecond/" + name).c_str(), BM_ConverterOneSecond, name)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
