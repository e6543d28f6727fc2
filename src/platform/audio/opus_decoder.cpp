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

}  // namespace

bool openOpus(SoundDecoder& d, int64_t mostStateBytes, int64_t knownTags) {
    // The links and the tags of every link, which the library reads and
    // keeps as it opens the file, count before it sees a byte; a decoder
    // opened like one that is open has them from it.
    int64_t tags = knownTags;
    if (tags < 0) {
        std::vector<OggSpan> spans;
        if (!findOggLinks(*d.image, &spans)) return false;
        tags = Opus_TagsHeldBytes(*d.image, spans);
    }
    if (tags > mostStateBytes) {
        d.lackedRoom = true;
        return false;
    }
    d.opusTagsBytes = tags;
    int error = 0;
    d.opus = op_open_memory(d.image->data(), d.image->size(), &error);
    if (!d.opus) return false;
    d.seekable = true;
    // Played as stereo at 48 kHz, each link of a chain folded from its own
    // channels as Vorbis is.
    d.channels = 2;
    int widest = 1;
    for (int link = 0; link < op_link_count(d.opus); ++link)
        widest = std::max(widest, op_channel_count(d.opus, link));
    d.sourceChannels = widest;
    d.unfolded.resize(static_cast<size_t>(widest) * kOpusChunkFrames);
    d.rate = 48000;
    const ogg_int64_t total = op_pcm_total(d.opus, -1);
    if (total < 0) return false;
    d.lengthFrames = total;
    if (const OpusTags* tags = op_tags(d.opus, -1)) {
        for (int i = 0; i < tags->comments; ++i)
            if (tags->user_comments[i] && tags->comment_lengths[i] > 0)
                readLoopComment(tags->user_comments[i], static_cast<size_t>(tags->comment_lengths[i]), d);
    }
    return true;
}

// The frames of a packet wait in unfolded until they are asked for: a read
// gives as many as its buffer holds of the link's channels, and a chain whose
// links differ in channels would otherwise give more frames than were asked.
int64_t readOpus(SoundDecoder& d, float* out, int64_t frames) {
    int64_t done = 0;
    int holes = 0;
    while (done < frames) {
        if (d.unfoldedAt == d.unfoldedFrames) {
            int link = 0;
            const int got =
                op_read_float(d.opus, d.unfolded.data(), static_cast<int>(d.unfolded.size()), &link);
            if (got == OP_HOLE && ++holes < 64) continue;
            if (got < 0) {
                d.failed = true;
                return done > 0 ? done : -1;
            }
            if (got == 0) break;
            d.unfoldedChannels = op_channel_count(d.opus, link);
            d.unfoldedFrames = got;
            d.unfoldedAt = 0;
        }
        const int64_t n = std::min(frames - done, d.unfoldedFrames - d.unfoldedAt);
        const int channels = d.unfoldedChannels;
        const float* in = d.unfolded.data() + d.unfoldedAt * channels;
        foldToStereo(
            channels, n, [in, channels](int c, int64_t i) { return in[i * channels + c]; }, out + done * 2);
        d.unfoldedAt += n;
        done += n;
    }
    d.framePosition += done;
    return done;
}

// Seeks that far before the frame and decodes up to it; the frames of the
// packet that reach past it wait in unfolded, as a read leaves them.
bool seekOpus(SoundDecoder& d, int64_t frame) {
    const int64_t from = std::max<int64_t>(0, frame - kOpusSettleFrames);
    d.unfoldedFrames = d.unfoldedAt = 0;
    if (op_pcm_seek(d.opus, from) != 0) {
        d.failed = true;
        return false;
    }
    int64_t left = frame - from;
    int holes = 0;
    while (left > 0) {
        int link = 0;
        const int got = op_read_float(d.opus, d.unfolded.data(), static_cast<int>(d.unfolded.size()), &link);
        if (got == OP_HOLE && ++holes < 64) continue;
        if (got < 0) d.failed = true;
        if (got <= 0) return false;
        if (got > left) {
            d.unfoldedChannels = op_channel_count(d.opus, link);
            d.unfoldedFrames = got;
            d.unfoldedAt = left;
        }
        left -= std::min<int64_t>(got, left);
    }
    return true;
}

void closeOpus(SoundDecoder& d) {
    if (d.opus) op_free(d.opus);
    d.opus = nullptr;
    d.opusTagsBytes = 0;
}

// Opus grows with its streams (76 KB open and 46 KB more once it has read, in
// stereo) and keeps the headers of every link of a chain, their tags as
// openOpus counted them.
int64_t opusStateBytes(const SoundDecoder& d) {
    constexpr int64_t kKiB = 1024;
    const OpusHead* head = op_head(d.opus, -1);
    return 128 * kKiB + 32 * kKiB * (head ? head->channel_count : 2) +
           kOpusLinkBytes * op_link_count(d.opus) + d.opusTagsBytes;
}

}  // namespace platform::decoding
