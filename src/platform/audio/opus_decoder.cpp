// Ogg Opus sounds on opusfile, played at 48 kHz and folded to stereo.
#include <opus/opusfile.h>

#include <algorithm>
#include <vector>

#include "platform/audio/ogg_links.h"
#include "platform/audio/sound_decoder_internal.h"

namespace platform::decoding {
namespace {

// 20 ms, the usual packet.
constexpr int kOpusChunkFrames = 960;

// What opusfile keeps of each link of a chain beside its tags.
constexpr int64_t kOpusLinkBytes = 1024;

// opusfile starts decoding 80 ms before the sample sought, after which the
// decoder's state is near what playing through gives but not the same: music
// then differs by up to a tenth for those 80 ms, a click at every loop.
// Half a second more brings it to what playing through gives (to the last
// bits of a float; at the low rates coded as speech, to a thousandth).
constexpr int64_t kOpusSettleFrames = 24000;

struct OpusState {
    OggOpusFile* file = nullptr;
    // What the tags of its links hold (Opus_TagsHeldBytes), counted as it
    // opened and taken by the decoders opened like it.
    int64_t tagsBytes = 0;
    // Frames of all their channels, decoded and not yet folded to stereo.
    std::vector<float> unfolded;
    int unfoldedChannels = 0;
    int64_t unfoldedFrames = 0;
    int64_t unfoldedAt = 0;

    OpusState() = default;
    OpusState(const OpusState&) = delete;
    OpusState& operator=(const OpusState&) = delete;
    ~OpusState() {
        if (file) op_free(file);
    }
};

// Opus grows with its streams (76 KB open and 46 KB more once it has read, in
// stereo) and keeps the headers of every link of a chain, their tags as
// openOpus counted them.
int64_t opusStateBytes(const OpusState& opus) {
    constexpr int64_t kKiB = 1024;
    const OpusHead* head = op_head(opus.file, -1);
    return 128 * kKiB + 32 * kKiB * (head ? head->channel_count : 2) +
           kOpusLinkBytes * op_link_count(opus.file) + opus.tagsBytes +
           static_cast<int64_t>(sizeof(OpusState));
}

bool detectsOpus(const std::vector<uint8_t>& image) {
    return oggPacketBegins(image, "OpusHead", 8);
}

bool openOpus(SoundDecoder& d, int64_t mostStateBytes, const SoundDecoder* like) {
    OpusState& opus = makeState<OpusState>(d);
    // The links and the tags of every link, which the library reads and
    // keeps as it opens the file, count before it sees a byte; a decoder
    // opened like one that is open has them from it.
    int64_t tags = like ? stateOf<OpusState>(*like).tagsBytes : -1;
    if (tags < 0) {
        std::vector<OggSpan> spans;
        if (!findOggLinks(*d.image, &spans)) return false;
        tags = Opus_TagsHeldBytes(*d.image, spans);
    }
    if (tags > mostStateBytes) {
        d.lackedRoom = true;
        return false;
    }
    opus.tagsBytes = tags;
    int error = 0;
    opus.file = op_open_memory(d.image->data(), d.image->size(), &error);
    if (!opus.file) return false;
    d.seekable = true;
    // Played as stereo at 48 kHz, each link of a chain folded from its own
    // channels as Vorbis is.
    d.channels = 2;
    int widest = 1;
    for (int link = 0; link < op_link_count(opus.file); ++link)
        widest = std::max(widest, op_channel_count(opus.file, link));
    opus.unfolded.resize(static_cast<size_t>(widest) * kOpusChunkFrames);
    d.rate = 48000;
    const ogg_int64_t total = op_pcm_total(opus.file, -1);
    if (total < 0) return false;
    d.lengthFrames = total;
    if (const OpusTags* comments = op_tags(opus.file, -1)) {
        for (int i = 0; i < comments->comments; ++i)
            if (comments->user_comments[i] && comments->comment_lengths[i] > 0)
                readLoopComment(comments->user_comments[i], static_cast<size_t>(comments->comment_lengths[i]),
                                d);
    }
    d.stateBytes = opusStateBytes(opus);
    return true;
}

// The frames of a packet wait in unfolded until they are asked for: a read
// gives as many as its buffer holds of the link's channels, and a chain whose
// links differ in channels would otherwise give more frames than were asked.
int64_t readOpus(SoundDecoder& d, float* out, int64_t frames) {
    OpusState& opus = stateOf<OpusState>(d);
    int64_t done = 0;
    int holes = 0;
    while (done < frames) {
        if (opus.unfoldedAt == opus.unfoldedFrames) {
            int link = 0;
            const int got =
                op_read_float(opus.file, opus.unfolded.data(), static_cast<int>(opus.unfolded.size()), &link);
            if (got == OP_HOLE && ++holes < 64) continue;
            if (got < 0) {
                d.failed = true;
                return done > 0 ? done : -1;
            }
            if (got == 0) break;
            opus.unfoldedChannels = op_channel_count(opus.file, link);
            opus.unfoldedFrames = got;
            opus.unfoldedAt = 0;
        }
        const int64_t n = std::min(frames - done, opus.unfoldedFrames - opus.unfoldedAt);
        const int channels = opus.unfoldedChannels;
        const float* in = opus.unfolded.data() + opus.unfoldedAt * channels;
        foldToStereo(
            channels, n, [in, channels](int c, int64_t i) { return in[i * channels + c]; }, out + done * 2);
        opus.unfoldedAt += n;
        done += n;
    }
    return done;
}

// Seeks that far before the frame and decodes up to it; the frames of the
// packet that reach past it wait in unfolded, as a read leaves them.
bool seekOpus(SoundDecoder& d, int64_t frame) {
    OpusState& opus = stateOf<OpusState>(d);
    const int64_t from = std::max<int64_t>(0, frame - kOpusSettleFrames);
    opus.unfoldedFrames = opus.unfoldedAt = 0;
    if (op_pcm_seek(opus.file, from) != 0) {
        d.failed = true;
        return false;
    }
    int64_t left = frame - from;
    int holes = 0;
    while (left > 0) {
        int link = 0;
        const int got =
            op_read_float(opus.file, opus.unfolded.data(), static_cast<int>(opus.unfolded.size()), &link);
        if (got == OP_HOLE && ++holes < 64) continue;
        if (got < 0) d.failed = true;
        if (got <= 0) return false;
        if (got > left) {
            opus.unfoldedChannels = op_channel_count(opus.file, link);
            opus.unfoldedFrames = got;
            opus.unfoldedAt = left;
        }
        left -= std::min<int64_t>(got, left);
    }
    return true;
}

}  // namespace

const SoundFormat kOpusFormat{detectsOpus, openOpus, readOpus, seekOpus};

}  // namespace platform::decoding
