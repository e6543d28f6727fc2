#include "platform/audio/snd.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "base/size_limits.h"
#include "platform/audio/sound_mixer.h"
#include "platform/backend/backend.h"
#include "platform/files/fil.h"
#include "platform/handles/handles.h"

using platform::SoundData;
using platform::SoundVoice;

namespace platform {

namespace {
std::atomic<int64_t> g_heldSoundBytes{0};
std::atomic<int64_t> g_heldBytesLimit{kMaxHeldSoundBytes};
}  // namespace

void HeldSoundBytes::Set(int64_t bytes) {
    g_heldSoundBytes.fetch_add(bytes - bytes_, std::memory_order_relaxed);
    bytes_ = bytes;
}

bool HeldSoundBytes::TrySet(int64_t bytes) {
    const int64_t change = bytes - bytes_;
    const int64_t limit = Sound_HeldBytesLimit();
    int64_t total = g_heldSoundBytes.load(std::memory_order_relaxed);
    do {
        if (change > 0 && total + change > limit) return false;
    } while (!g_heldSoundBytes.compare_exchange_weak(total, total + change, std::memory_order_relaxed));
    bytes_ = bytes;
    return true;
}

int64_t Sound_HeldBytes() {
    return g_heldSoundBytes.load(std::memory_order_relaxed);
}

int64_t Sound_HeldBytesLimit() {
    return std::min(g_heldBytesLimit.load(std::memory_order_relaxed),
                    CeilingInForce(LowerableCeiling::HeldSoundBytes));
}

int64_t Sound_VoiceHeldBytes(KitHandle handle) {
    const auto* v = Handles_Get<SoundVoice>(handle, HandleKind::Sound);
    return v ? v->held.Bytes() : 0;
}

}  // namespace platform

namespace {

int g_createDataType = 0;
int g_createOption = 0;
bool g_lastLoadLackedRoom = false;
// Voices made by Snd_Duplicate and not yet deleted.
int g_liveDuplicates = 0;

// Whether bytes more fit in the total of what sounds hold; when not, the load
// that asked fails for want of room.
bool roomFor(int64_t bytes) {
    if (platform::Sound_HeldBytes() + bytes <= platform::Sound_HeldBytesLimit()) return true;
    g_lastLoadLackedRoom = true;
    return false;
}

SoundVoice* voiceOf(KitHandle handle) {
    return platform::Handles_Get<SoundVoice>(handle, HandleKind::Sound);
}

// Frames of the file's own rate to frames of the data the voice reads.
int64_t toData(const SoundData& d, int64_t sourceFrames) {
    if (d.dataRate == d.sourceRate) return sourceFrames;
    return static_cast<int64_t>(std::llround(static_cast<double>(sourceFrames) * d.dataRate / d.sourceRate));
}

int64_t toSource(const SoundData& d, int64_t dataFrames) {
    if (d.dataRate == d.sourceRate) return dataFrames;
    return static_cast<int64_t>(std::llround(static_cast<double>(dataFrames) * d.sourceRate / d.dataRate));
}

int64_t millisecondsToFrames(const SoundData& d, int64_t milliseconds) {
    return milliseconds * d.sourceRate / 1000;
}

int framesToMilliseconds(const SoundData& d, int64_t frames) {
    return static_cast<int>(std::min<int64_t>(frames * 1000 / d.sourceRate, INT32_MAX));
}

// Freeing a handle takes its voice out of the mix before the memory goes. A
// voice out of the mix is the main thread's alone: it goes without waiting
// for the mixer, so that letting go of many sounds never waits on mixing.
void deleteVoice(void* raw) {
    auto* v = static_cast<SoundVoice*>(raw);
    if (v->listed.load(std::memory_order_acquire)) {
        auto guard = platform::Mixer_Lock();
        platform::Mixer_Detach(*v);
    }
    if (v->duplicate) --g_liveDuplicates;
    delete v;
}

// The new voice counts what it holds of its own, a converter's worth too when
// it plays at another rate than the output's; -1 (and no voice) when the total
// of sounds held has no room for it.
KitHandle addVoice(SoundVoice* voice) {
    voice->converterHeld = platform::Mixer_VoiceConverts(*voice);
    if (!platform::Mixer_HoldVoice(*voice)) {
        g_lastLoadLackedRoom = true;
        delete voice;
        return -1;
    }
    {
        auto lock = platform::Mixer_Lock();
        platform::Mixer_UpdateGains(*voice);
    }
    if (voice->duplicate) ++g_liveDuplicates;
    std::shared_ptr<void> object(voice, deleteVoice);
    return platform::Handles_Add(HandleKind::Sound, std::move(object));
}

void applyCommentLoop(SoundVoice& v) {
    const SoundData& d = *v.data;
    if (d.commentLoopStart > 0) v.loopStart = toData(d, d.commentLoopStart);
    if (d.commentLoopLength > 0) v.loopEnd = toData(d, d.commentLoopStart + d.commentLoopLength);
}

// Float bytes of a decoded sound of these source frames once it is at the device rate.
int64_t decodedBytes(int64_t frames, int channels, int sourceRate) {
    const double atDevice = static_cast<double>(frames) * platform::Mixer_Rate() / std::max(sourceRate, 1);
    return static_cast<int64_t>(std::min(atDevice * channels * sizeof(float), 9e18));
}

enum class Decoding { Done, TooLong, Failed };

// The whole sound decoded and brought to the device rate once, so that
// playing it at its own frequency needs no resampling; TooLong when it would
// take more than mostBytes.
Decoding decodeAll(platform::SoundDecoder& decoder, SoundData& d, int64_t mostBytes) {
    const auto tooLong = [&](int64_t frames) {
        return decodedBytes(frames, decoder.channels, decoder.rate) > mostBytes;
    };
    if (tooLong(decoder.lengthFrames)) return Decoding::TooLong;
    std::vector<float> frames;
    std::vector<float> block(4096 * static_cast<size_t>(decoder.channels));
    for (;;) {
        // A game that is to end loads nothing more: a long decoding would hold the end up.
        if (platform::Backend_TerminationDue()) return Decoding::Failed;
        const int64_t n = platform::Decoder_Read(decoder, block.data(), 4096);
        if (n < 0) return Decoding::Failed;
        if (n == 0) break;
        frames.insert(frames.end(), block.begin(), block.begin() + n * decoder.channels);
        if (tooLong(static_cast<int64_t>(frames.size()) / decoder.channels)) return Decoding::TooLong;
    }
    const int64_t count = static_cast<int64_t>(frames.size()) / decoder.channels;
    const int rate = platform::Mixer_Rate();
    d.sourceFrames = count;
    d.dataRate = rate;
    if (decoder.rate == rate || count == 0) {
        d.pcm = std::move(frames);
    } else if (!platform::Converter_ConvertAll(frames, decoder.channels, decoder.rate, rate, &d.pcm)) {
        return Decoding::Failed;
    }
    d.pcm.shrink_to_fit();
    d.dataFrames = static_cast<int64_t>(d.pcm.size()) / decoder.channels;
    return Decoding::Done;
}

// The voice decodes from the file image while it plays.
void keepForStreaming(const platform::SoundImage& image, const platform::SoundDecoder& decoder,
                      SoundData& d) {
    d.decoded = false;
    d.image = image;
    d.held.Set(static_cast<int64_t>(image->size()));
    d.sourceFrames = decoder.lengthFrames;
    d.dataRate = decoder.rate;
    d.dataFrames = decoder.lengthFrames;
}

// Opens a decoder whose library state fits in what the total has left.
bool openDecoder(platform::SoundDecoder& decoder, const platform::SoundImage& image) {
    if (platform::Decoder_Open(decoder, image,
                               platform::Sound_HeldBytesLimit() - platform::Sound_HeldBytes()))
        return true;
    if (decoder.lackedRoom) g_lastLoadLackedRoom = true;
    return false;
}

// The image counts as held from here on: while it is decoded, and after as
// the file a streamed sound keeps.
KitHandle loadImage(const platform::SoundImage& shared) {
    if (!roomFor(static_cast<int64_t>(shared->size()))) return -1;
    auto data = std::make_shared<SoundData>();
    data->held.Set(static_cast<int64_t>(shared->size()));
    auto decoder = std::make_unique<platform::SoundDecoder>();
    if (!openDecoder(*decoder, shared)) return -1;
    data->channels = decoder->channels;
    data->sourceRate = decoder->rate;
    data->commentLoopStart = decoder->commentLoopStart;
    data->commentLoopLength = decoder->commentLoopLength;
    // An effect that would pass the ceiling of decoded sound is left to be
    // decoded as it plays. A form that cannot seek is decoded whole whatever
    // the load asks, since kept compressed every loop would decode it again
    // from its start: only the total of sounds held bounds it.
    const bool seeks = decoder->seekable;
    if (g_createDataType == 0 || !seeks) {
        data->decoded = true;
        const int64_t room = platform::Sound_HeldBytesLimit() - platform::Sound_HeldBytes() +
                             static_cast<int64_t>(shared->size());
        const Decoding decoding = decodeAll(*decoder, *data, seeks ? kMaxDecodedSoundBytes : room);
        if (decoding == Decoding::Failed) return -1;
        if (decoding == Decoding::TooLong && !seeks) {
            g_lastLoadLackedRoom = true;
            return -1;
        }
        if (decoding == Decoding::Done) {
            decoder.reset();
            // The decoded frames take the image's place.
            data->held.Set(0);
            const auto decodedBytes = static_cast<int64_t>(data->pcm.size() * sizeof(float));
            if (!roomFor(decodedBytes)) return -1;
            data->held.Set(decodedBytes);
        } else {
            data->pcm = {};
            decoder = std::make_unique<platform::SoundDecoder>();
            if (!openDecoder(*decoder, shared)) return -1;
            keepForStreaming(shared, *decoder, *data);
        }
    } else {
        keepForStreaming(shared, *decoder, *data);
    }
    auto* voice = new SoundVoice(data);
    voice->decoder = std::move(decoder);
    if (g_createOption == 0) applyCommentLoop(*voice);
    return addVoice(voice);
}

template <class F>
int withVoice(KitHandle handle, F&& change) {
    SoundVoice* v = voiceOf(handle);
    if (!v) return -1;
    auto lock = platform::Mixer_Lock();
    change(*v);
    return 0;
}

}  // namespace

int Snd_SetCreateDataType(int type) {
    if (type != 0 && type != 2 && type != 3) return -1;
    g_createDataType = type;
    return 0;
}

int Snd_SetCreateOption(int option) {
    g_createOption = option ? 1 : 0;
    return 0;
}

int Snd_SetVolumeCurve(int oldCurve) {
    platform::Mixer_SetVolumeCurve(oldCurve);
    return 0;
}

KitHandle Snd_LoadFromBytes(std::vector<uint8_t>&& bytes) {
    g_lastLoadLackedRoom = false;
    const auto size = static_cast<int64_t>(bytes.size());
    std::vector<uint8_t> taken = std::move(bytes);
    if (!platform::Handles_IsRunning() || size <= 0 || size > kMaxSoundFileBytes) return -1;
    // A sound that memory cannot hold is a sound that cannot be played.
    try {
        return loadImage(std::make_shared<const std::vector<uint8_t>>(std::move(taken)));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

KitHandle Snd_LoadFromMemory(const void* image, int64_t size) {
    g_lastLoadLackedRoom = false;
    if (!platform::Handles_IsRunning() || !image || size <= 0 || size > kMaxSoundFileBytes || !roomFor(size))
        return -1;
    try {
        const auto* bytes = static_cast<const uint8_t*>(image);
        return Snd_LoadFromBytes(std::vector<uint8_t>(bytes, bytes + size));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

KitHandle Snd_LoadFile(const char* path) {
    g_lastLoadLackedRoom = false;
    if (!platform::Handles_IsRunning() || !path) return -1;
    const int64_t room = std::max<int64_t>(platform::Sound_HeldBytesLimit() - platform::Sound_HeldBytes(), 0);
    std::vector<uint8_t> bytes;
    const WholeFileRead read = Fil_ReadWholeFile(path, std::min(kMaxSoundFileBytes, room), &bytes);
    if (read == WholeFileRead::TooLarge && room < kMaxSoundFileBytes) g_lastLoadLackedRoom = true;
    return read == WholeFileRead::Read ? Snd_LoadFromBytes(std::move(bytes)) : -1;
}

int64_t Snd_HeldBytes() {
    return platform::Sound_HeldBytes();
}

int64_t Snd_HeldBytesLimit() {
    return platform::Sound_HeldBytesLimit();
}

void Snd_SetHeldBytesLimit(int64_t bytes) {
    platform::g_heldBytesLimit.store(bytes > 0 ? bytes : kMaxHeldSoundBytes, std::memory_order_relaxed);
}

bool Snd_LastLoadLackedRoom() {
    return g_lastLoadLackedRoom;
}

KitHandle Snd_Duplicate(KitHandle handle) {
    g_lastLoadLackedRoom = false;
    SoundVoice* original = voiceOf(handle);
    if (!original) return -1;
    if (g_liveDuplicates >= kMaxLiveSoundDuplicates) {
        g_lastLoadLackedRoom = true;
        return -1;
    }
    try {
        auto voice = std::make_unique<SoundVoice>(original->data);
        voice->duplicate = true;
        // A sound decoded as it plays opens as its original did, and only
        // where its library's state finds room.
        if (!original->data->decoded) {
            if (!roomFor(original->decoder->stateBytes)) return -1;
            voice->decoder = std::make_unique<platform::SoundDecoder>();
            if (!platform::Decoder_OpenLike(*voice->decoder, *original->decoder)) return -1;
        }
        {
            auto lock = platform::Mixer_Lock();
            voice->volume = original->volume;
            voice->pan = original->pan;
            voice->frequency = original->frequency;
            voice->loopStart = original->loopStart;
            voice->loopEnd = original->loopEnd;
        }
        return addVoice(voice.release());
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// A sound whose decoder has failed cannot be played: it stays stopped.
int Snd_Play(KitHandle handle, int playType, int fromTop) {
    bool plays = true;
    const int result = withVoice(handle, [&](SoundVoice& v) {
        if (fromTop) {
            platform::Mixer_SeekVoice(v, 0);
        } else {
            platform::Mixer_RestartConversion(v);
        }
        plays = !v.decoder || !v.decoder->failed;
        if (!plays) return;
        v.looping = playType == 3;
        v.playing = true;
        platform::Mixer_Attach(v);
    });
    return plays ? result : -1;
}

int Snd_Stop(KitHandle handle) {
    // A voice out of the mix has nothing to stop, and is the main thread's alone.
    const SoundVoice* quiet = voiceOf(handle);
    if (quiet && !quiet->listed.load(std::memory_order_acquire) &&
        !quiet->playing.load(std::memory_order_relaxed))
        return 0;
    return withVoice(handle, [](SoundVoice& v) {
        v.playing = false;
        platform::Mixer_Detach(v);
    });
}

// Without the mixer's lock: a game asks this of every effect it has queued in
// every frame, and a mixer with many voices to mix would hold it up each time.
int Snd_IsPlaying(KitHandle handle) {
    const SoundVoice* v = voiceOf(handle);
    if (!v) return -1;
    return v->playing.load(std::memory_order_relaxed) ? 1 : 0;
}

int Snd_SetVolume255(KitHandle handle, int volume) {
    return withVoice(handle, [&](SoundVoice& v) {
        v.volume = std::clamp(volume, 0, 255);
        platform::Mixer_UpdateGains(v);
    });
}

int Snd_SetPan255(KitHandle handle, int pan) {
    return withVoice(handle, [&](SoundVoice& v) {
        v.pan = std::clamp(pan, -255, 255);
        platform::Mixer_UpdateGains(v);
    });
}

// A voice that comes to play at another rate than the output's counts a
// converter from then on; when the total has no room for one, the frequency
// stays as it was.
int Snd_SetFrequency(KitHandle handle, int frequency) {
    bool room = true;
    const int result = withVoice(handle, [&](SoundVoice& v) {
        const int before = v.frequency;
        v.frequency = frequency <= 0 ? 0 : std::clamp(frequency, 100, 400000);
        if (v.converterHeld || !platform::Mixer_VoiceConverts(v)) return;
        v.converterHeld = true;
        if (platform::Mixer_HoldVoice(v)) return;
        v.converterHeld = false;
        v.frequency = before;
        room = false;
    });
    return room ? result : -1;
}

int Snd_GetFrequency(KitHandle handle) {
    int frequency = -1;
    withVoice(handle, [&](SoundVoice& v) { frequency = v.frequency > 0 ? v.frequency : v.data->sourceRate; });
    return frequency;
}

int Snd_SetPositionSample(KitHandle handle, int64_t sample) {
    return withVoice(handle, [&](SoundVoice& v) {
        platform::Mixer_SeekVoice(v, toData(*v.data, std::max<int64_t>(sample, 0)));
    });
}

int Snd_SetPositionTime(KitHandle handle, int milliseconds) {
    return withVoice(handle, [&](SoundVoice& v) {
        platform::Mixer_SeekVoice(v,
                                  toData(*v.data, millisecondsToFrames(*v.data, std::max(milliseconds, 0))));
    });
}

int64_t Snd_GetPositionSample(KitHandle handle) {
    int64_t sample = -1;
    withVoice(handle, [&](SoundVoice& v) { sample = toSource(*v.data, v.feedPosition); });
    return sample;
}

int Snd_GetPositionTime(KitHandle handle) {
    int milliseconds = -1;
    withVoice(handle, [&](SoundVoice& v) {
        milliseconds = framesToMilliseconds(*v.data, toSource(*v.data, v.feedPosition));
    });
    return milliseconds;
}

int64_t Snd_GetTotalSamples(KitHandle handle) {
    int64_t samples = -1;
    withVoice(handle, [&](SoundVoice& v) { samples = v.data->sourceFrames; });
    return samples;
}

int Snd_GetTotalTime(KitHandle handle) {
    int milliseconds = -1;
    withVoice(handle,
              [&](SoundVoice& v) { milliseconds = framesToMilliseconds(*v.data, v.data->sourceFrames); });
    return milliseconds;
}

int Snd_SetLoopStartSample(KitHandle handle, int64_t sample) {
    return withVoice(handle,
                     [&](SoundVoice& v) { v.loopStart = toData(*v.data, std::max<int64_t>(sample, 0)); });
}

int Snd_SetLoopStartTime(KitHandle handle, int milliseconds) {
    return withVoice(handle, [&](SoundVoice& v) {
        v.loopStart = toData(*v.data, millisecondsToFrames(*v.data, std::max(milliseconds, 0)));
    });
}

int Snd_SetLoopEndSample(KitHandle handle, int64_t sample) {
    return withVoice(handle,
                     [&](SoundVoice& v) { v.loopEnd = toData(*v.data, std::max<int64_t>(sample, 0)); });
}

int Snd_SetLoopEndTime(KitHandle handle, int milliseconds) {
    return withVoice(handle, [&](SoundVoice& v) {
        v.loopEnd = toData(*v.data, millisecondsToFrames(*v.data, std::max(milliseconds, 0)));
    });
}

int Snd_DeleteAll() {
    if (!platform::Handles_IsRunning()) return -1;
    // Out of the mix in one go, so that each voice goes without the mixer.
    platform::Mixer_DetachAll();
    platform::Handles_DeleteAll(HandleKind::Sound);
    return 0;
}
