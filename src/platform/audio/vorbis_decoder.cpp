// Ogg Vorbis sounds on libvorbisfile: the links of a chain found and their
// headers weighed first (ogg_links.h), then each link opened alone in turn.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/size_limits.h"
#include "platform/audio/ogg_links.h"
#include "platform/audio/sound_decoder_internal.h"

namespace platform::decoding {
namespace {

// A link of a Vorbis file: its bytes, and its frames in the sound.
struct VorbisLink {
    size_t offset = 0;
    size_t bytes = 0;
    int64_t firstFrame = 0;
    int64_t frames = 0;
};

// The links of the file (a chain joins several), each opened alone in its
// turn, so that the library holds one link's headers and codebooks at a
// time; the table is shared with the decoders opened like this one.
struct VorbisState {
    const uint8_t* image = nullptr;
    std::shared_ptr<const std::vector<VorbisLink>> links;
    size_t link = 0;
    // The bytes of the link that plays, as the library reads them.
    MemoryReader reader;
    OggVorbis_File* file = nullptr;
    int sourceChannels = 0;

    VorbisState() = default;
    VorbisState(const VorbisState&) = delete;
    VorbisState& operator=(const VorbisState&) = delete;
    ~VorbisState();
};

size_t vorbisRead(void* out, size_t size, size_t count, void* source) {
    if (size == 0) return 0;
    return memoryRead(*static_cast<MemoryReader*>(source), out, size * count) / size;
}
int vorbisSeek(void* source, ogg_int64_t offset, int whence) {
    return memorySeek(*static_cast<MemoryReader*>(source), offset, whence) < 0 ? -1 : 0;
}
long vorbisTell(void* source) {
    return static_cast<long>(static_cast<MemoryReader*>(source)->offset);
}

void closeLink(VorbisState& vorbis) {
    if (vorbis.file) {
        ov_clear(vorbis.file);
        delete vorbis.file;
    }
    vorbis.file = nullptr;
}

VorbisState::~VorbisState() {
    closeLink(*this);
}

// Opens link index alone: the library sees its bytes and no others.
bool openLink(VorbisState& vorbis, size_t index) {
    closeLink(vorbis);
    const VorbisLink& link = (*vorbis.links)[index];
    vorbis.reader = {vorbis.image + link.offset, link.bytes, 0};
    vorbis.link = index;
    auto* file = new (std::nothrow) OggVorbis_File;
    if (!file) return false;
    const ov_callbacks callbacks{vorbisRead, vorbisSeek, nullptr, vorbisTell};
    if (ov_open_callbacks(&vorbis.reader, file, nullptr, 0, callbacks) != 0) {
        delete file;
        return false;
    }
    vorbis.file = file;
    return ov_streams(file) == 1;
}

// The frames of a link's own, as it plays alone.
int64_t linkFrames(const SoundDecoder& d, const VorbisState& vorbis) {
    const vorbis_info* info = ov_info(vorbis.file, 0);
    if (!info || info->channels != vorbis.sourceChannels || info->rate != d.rate) return -1;
    return ov_pcm_total(vorbis.file, -1);
}

void foldPlanes(float* const* planes, int sourceChannels, int64_t n, float* out) {
    if (sourceChannels == 1) {
        std::memcpy(out, planes[0], sizeof(float) * n);
        return;
    }
    foldToStereo(
        sourceChannels, n, [planes](int c, int64_t i) { return planes[c][i]; }, out);
}

bool detectsVorbis(const std::vector<uint8_t>& image) {
    return oggPacketBegins(image, "\x01vorbis", 7);
}

// A decoder opened like an open one shares its table of links and opens the first.
bool openVorbisLike(SoundDecoder& d, VorbisState& vorbis, const SoundDecoder& like) {
    const VorbisState& open = stateOf<VorbisState>(like);
    vorbis.links = open.links;
    vorbis.sourceChannels = open.sourceChannels;
    d.channels = like.channels;
    d.rate = like.rate;
    d.lengthFrames = like.lengthFrames;
    d.commentLoopStart = like.commentLoopStart;
    d.commentLoopLength = like.commentLoopLength;
    d.seekable = like.seekable;
    d.stateBytes = like.stateBytes;
    return openLink(vorbis, 0);
}

// A chain (files joined end to end) plays its links in turn when they keep
// the first one's layout; one that changes it midway is not played. Before
// the library sees a byte, the links are found and their headers read for
// what decoding them holds: the library then holds one link at a time.
bool openVorbis(SoundDecoder& d, int64_t mostStateBytes, const SoundDecoder* like) {
    VorbisState& vorbis = makeState<VorbisState>(d);
    vorbis.image = d.image->data();
    if (like) return openVorbisLike(d, vorbis, *like);
    std::vector<OggSpan> spans;
    if (!findOggLinks(*d.image, &spans)) return false;
    int64_t held = 0;
    VorbisBooks all;
    int channels = 0, rate = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        int linkChannels = 0, linkRate = 0;
        VorbisBooks books;
        const int64_t linkHeld = Vorbis_LinkHeldBytes(d.image->data() + spans[i].offset, spans[i].bytes,
                                                      &linkChannels, &linkRate, &books);
        if (linkHeld < 0) return false;
        // Each link builds its books as it comes to play.
        all.entries += books.entries;
        all.values += books.values;
        if (all.entries > kMaxVorbisChainEntries || all.values > kMaxVorbisFileValues) {
            logRefusal("the codebooks of the Vorbis chain's links are larger together than a sound's may be");
            return false;
        }
        if (i == 0) {
            channels = linkChannels;
            rate = linkRate;
        } else if (linkChannels != channels || linkRate != rate) {
            return false;
        }
        held = std::max(held, linkHeld);
    }
    if (rate < 1000 || rate > 384000) return false;
    held += static_cast<int64_t>(sizeof(VorbisState) + spans.size() * sizeof(VorbisLink));
    if (held > mostStateBytes) {
        d.lackedRoom = true;
        return false;
    }
    auto links = std::make_shared<std::vector<VorbisLink>>(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        (*links)[i].offset = spans[i].offset;
        (*links)[i].bytes = spans[i].bytes;
    }
    vorbis.links = links;
    vorbis.sourceChannels = channels;
    d.rate = rate;
    // The last link opened is the first, which plays first.
    int64_t total = 0;
    for (size_t i = spans.size(); i-- > 0;) {
        if (!openLink(vorbis, i)) return false;
        const int64_t frames = linkFrames(d, vorbis);
        if (frames < 0 || frames > (int64_t{1} << 50)) return false;
        (*links)[i].frames = frames;
        total += frames;
    }
    int64_t first = 0;
    for (VorbisLink& link : *links) {
        link.firstFrame = first;
        first += link.frames;
    }
    d.seekable = true;
    d.channels = std::min(channels, 2);
    d.lengthFrames = total;
    d.stateBytes = held;
    if (const vorbis_comment* comments = ov_comment(vorbis.file, 0)) {
        for (int i = 0; i < comments->comments; ++i)
            if (comments->user_comments[i] && comments->comment_lengths[i] > 0)
                readLoopComment(comments->user_comments[i], static_cast<size_t>(comments->comment_lengths[i]),
                                d);
    }
    return true;
}

bool seekVorbis(SoundDecoder& d, int64_t frame) {
    VorbisState& vorbis = stateOf<VorbisState>(d);
    const std::vector<VorbisLink>& links = *vorbis.links;
    size_t index = links.size() - 1;
    for (size_t i = 0; i < links.size(); ++i) {
        if (frame < links[i].firstFrame + links[i].frames) {
            index = i;
            break;
        }
    }
    d.failed = ((index != vorbis.link || !vorbis.file) && !openLink(vorbis, index)) ||
               ov_pcm_seek(vorbis.file, frame - links[index].firstFrame) != 0;
    return !d.failed;
}

int64_t readVorbis(SoundDecoder& d, float* out, int64_t frames) {
    VorbisState& vorbis = stateOf<VorbisState>(d);
    int64_t done = 0;
    while (done < frames) {
        if (!vorbis.file) {
            d.failed = true;
            return done > 0 ? done : -1;
        }
        float** planes = nullptr;
        int section = 0;
        const int want = static_cast<int>(std::min<int64_t>(frames - done, 4096));
        const long got = ov_read_float(vorbis.file, &planes, want, &section);
        if (got == OV_HOLE) continue;
        if (got < 0) {
            d.failed = true;
            return done > 0 ? done : -1;
        }
        if (got == 0) {
            // The link has ended; the next one plays on.
            if (vorbis.link + 1 >= vorbis.links->size()) break;
            if (!openLink(vorbis, vorbis.link + 1)) {
                closeLink(vorbis);
                d.failed = true;
                return done > 0 ? done : -1;
            }
            continue;
        }
        foldPlanes(planes, vorbis.sourceChannels, got, out + done * d.channels);
        done += got;
    }
    return done;
}

}  // namespace

const SoundFormat kVorbisFormat{detectsVorbis, openVorbis, readVorbis, seekVorbis};

}  // namespace platform::decoding
