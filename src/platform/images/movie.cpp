// Movie images and the Mov_ operations.
#include <algorithm>
#include <cmath>
#include <new>

#include "base/size_limits.h"
#include "platform/backend/backend.h"
#include "platform/files/fil.h"
#include "platform/files/log.h"
#include "platform/handles/handles.h"
#include "platform/images/mov.h"
#include "platform/images/movie_player.h"

namespace platform {

namespace {

const MovieSoundMaker* g_soundMaker = nullptr;

// How long after a movie's pixels are read for drawing the screen is presented,
// in seconds (-1 until learnt), and when the last read since the last present
// took the movie's time (-1 none). Each present weighs kPresentWeight, so that
// a late one moves the sound little (one later than kLatestPresent counts as
// that), and the first estimate is the mean of as many presents as make a whole
// at that weight, as single presents come unevenly (under X one in three some
// 50 ms late).
double g_shownAfter = -1;
int64_t g_readMicros = -1;
constexpr double kPresentWeight = 0.125;
constexpr double kLatestPresent = 0.1;
double g_firstPresents = 0;  // their sum until then
int g_firstPresentCount = 0;
// The first present since the platform started shows the window, as late as the
// window system takes to map it: it says nothing of the frame loop's presents
// and is not learnt.
bool g_windowShown = false;

// A picture waits this long at most for its sound: an output that takes
// nothing so long (a device gone or stalled) lets it run, and the sound
// comes back to it once the output plays again. Counted from the moment the
// sound is first told of the play, so that a game's thread held up after the
// play, before its sound could start, does not start the picture ahead of it.
constexpr int64_t kLongestWait = 1'000'000;

double durationOf(const MoviePlayer& m) {
    return static_cast<double>(m.decoder.totalFrames) * Movie_FrameMicroseconds(m.decoder) / 1000.0;
}

// The operations that change the movie leave the sound to the next look at
// it, so that what a frame changes together (a play, a seek and the volume,
// as a picture loads) reaches the sound together.
MoviePlayer* movieOf(KitHandle handle, bool follow) {
    gfx::ImageRecord* image = gfx::GetImage(handle);
    if (!image || !image->movie) return nullptr;
    MoviePlayer_Refresh(*image->movie, follow);
    return image->movie.get();
}

}  // namespace

MoviePlayer::~MoviePlayer() {
    if (pixels) pixels->movie = nullptr;
}

void Movie_SetSoundMaker(const MovieSoundMaker* maker) {
    g_soundMaker = maker;
}

namespace {

// The picture stands where a play or a seek put it until its sound's first
// frame is heard, so that whatever holds up the start on a busy machine holds
// up both alike.
void waitForSound(MoviePlayer& m) {
    m.waitsForSound = m.sound != nullptr;
    m.owesShownAfter = false;
    m.waitedSince = m.clockMicros;
    m.soundStart = SoundStart{SoundStart::Kind::NotYetHeard};
}

// Whether the picture runs by `now`, and from when (the platform clock).
bool runsFrom(MoviePlayer& m, int64_t now, int64_t* from) {
    *from = m.clockMicros;
    if (!m.waitsForSound) return true;
    const bool heard = m.soundStart.kind == SoundStart::Kind::Heard;
    *from = m.waitedSince + kLongestWait;
    if (heard)
        *from = std::min<int64_t>(*from,
                                  m.soundStart.heardMicros - std::llround(std::max(g_shownAfter, 0.0) * 1e6));
    if (*from > now) return false;
    m.waitsForSound = false;
    m.owesShownAfter = heard && g_shownAfter < 0;
    return true;
}

// The microseconds from `from` to `now` that the picture runs: it stands
// still where its sound fell behind it, and runs on faster where the sound
// caught up again.
int64_t runsFor(MoviePlayer& m, int64_t from, int64_t now) {
    return now - from - (m.sound ? m.sound->StillWithin(from, now) : 0);
}

void followSound(MoviePlayer& m) {
    if (!m.sound) return;
    MovieSoundState state;
    state.playing = m.playing;
    state.rate = m.rate;
    state.position = m.position;
    state.micros = m.clockMicros;
    state.shownAfter = std::max(g_shownAfter, 0.0);
    state.volume = m.volume;
    state.jumped = m.soundJumped;
    state.starting = m.waitsForSound;
    if (m.soundJumped && m.waitsForSound) m.waitedSince = m.clockMicros;
    m.soundJumped = false;
    const SoundStart start = m.sound->Follow(state);
    if (!m.waitsForSound) return;
    // A sound that does not start lets its picture run from now.
    if (start.kind == SoundStart::Kind::None || start.kind == SoundStart::Kind::Plays)
        m.waitsForSound = false;
    m.soundStart = start;
}

}  // namespace

void MoviePlayer_Refresh(MoviePlayer& m, bool follow) {
    const int64_t now = platform::Clock_Microseconds();
    // A picture that waits asks its sound again as it would run, as the game's
    // thread may have been held since it last asked and a mix that fell behind
    // meanwhile holds the picture back too.
    const bool waited = m.playing && m.waitsForSound;
    if (waited && follow) {
        m.clockMicros = now;
        followSound(m);
    }
    int64_t from = 0;
    if (m.playing) {
        if (runsFrom(m, now, &from))
            m.position += static_cast<double>(runsFor(m, from, now)) / 1000.0 * m.rate;
        // A picture that ran from its sound before how late pictures are seen
        // was learnt takes that on once it is, as it would have at its start;
        // moving the sound instead would be heard.
        if (m.owesShownAfter && g_shownAfter >= 0) {
            m.position += g_shownAfter * 1000.0 * m.rate;
            m.owesShownAfter = false;
        }
        const double end = durationOf(m);
        if (m.position >= end) {
            m.position = end;
            m.playing = false;
            m.waitsForSound = false;
        }
    }
    m.clockMicros = now;
    if (follow && !(waited && m.waitsForSound)) followSound(m);
    const int64_t frameMicros = Movie_FrameMicroseconds(m.decoder);
    if (frameMicros <= 0 || m.decoder.totalFrames <= 0) return;
    const int64_t frame =
        std::clamp<int64_t>(static_cast<int64_t>(m.position * 1000.0 / static_cast<double>(frameMicros)), 0,
                            m.decoder.totalFrames - 1);
    if (frame == m.shownFrame) return;
    Movie_SeekTo(m.decoder, frame);
    // Recorded draws of the shown frame keep it.
    gfx::FlushDrawList();
    gfx::PixelBuffer& b = *m.pixels;
    Movie_CopyFrame(m.decoder, b.pixels.data(), b.width, b.height);
    m.shownFrame = frame;
}

void MoviePlayer_Read(MoviePlayer& movie) {
    MoviePlayer_Refresh(movie);
    g_readMicros = movie.clockMicros;
}

void Movie_NotePresented() {
    const bool windowShown = g_windowShown;
    g_windowShown = true;
    if (g_readMicros < 0 || !windowShown) {
        g_readMicros = -1;
        return;
    }
    const double after = std::clamp(static_cast<double>(platform::Clock_Microseconds() - g_readMicros) / 1e6,
                                    0.0, kLatestPresent);
    g_readMicros = -1;
    if (g_shownAfter >= 0) {
        g_shownAfter += (after - g_shownAfter) * kPresentWeight;
        return;
    }
    g_firstPresents += after;
    if (++g_firstPresentCount * kPresentWeight >= 1) g_shownAfter = g_firstPresents / g_firstPresentCount;
}

void Movie_ForgetPresents() {
    g_shownAfter = -1;
    g_readMicros = -1;
    g_firstPresents = 0;
    g_firstPresentCount = 0;
    g_windowShown = false;
}

namespace {

KitHandle loadMovie(MovieImage bytes) {
    auto player = std::make_shared<MoviePlayer>();
    MovieSoundCopy sound;
    if (g_soundMaker) sound.room = std::min(g_soundMaker->room(), kMaxSoundFileBytes);
    if (!Movie_Open(player->decoder, std::move(bytes), g_soundMaker ? &sound : nullptr)) return -1;
    const int w = Movie_Width(player->decoder), h = Movie_Height(player->decoder);
    if (!gfx::ImageMayBeMade(w, h)) return -1;
    auto pixels = std::make_shared<gfx::PixelBuffer>();
    pixels->width = w;
    pixels->height = h;
    pixels->pixels.assign(static_cast<size_t>(w) * h, 0xFF000000u);
    pixels->movie = player.get();
    player->pixels = pixels;
    player->clockMicros = platform::Clock_Microseconds();
    auto image = std::make_shared<gfx::ImageRecord>();
    image->buffer = pixels;
    image->w = w;
    image->h = h;
    image->movie = player;
    if (!sound.bytes.empty()) {
        player->sound = g_soundMaker->make(std::move(sound.bytes), Movie_StartSeconds(player->decoder));
    } else if (g_soundMaker && player->decoder.hasVorbis) {
        Log_Write("movie: the sounds held leave no room for a movie's sound; it plays without\n");
    }
    MoviePlayer_Refresh(*player);
    return Handles_Add(HandleKind::Image, image);
}

}  // namespace

KitHandle MoviePlayer_Load(gfx::CountedBytes&& bytes) {
    if (!Movie_LooksLikeTheora(bytes.data(), bytes.size())) return -1;
    // A movie that memory cannot hold is a movie that cannot be read.
    try {
        return loadMovie(std::make_shared<const gfx::CountedBytes>(std::move(bytes)));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

KitHandle MoviePlayer_Load(const uint8_t* data, size_t size) {
    if (!data || !Movie_LooksLikeTheora(data, size)) return -1;
    if (gfx::HeldImageBytes() + static_cast<int64_t>(size) > CeilingInForce(LowerableCeiling::HeldImageBytes))
        return -1;
    try {
        return MoviePlayer_Load(gfx::CountedBytes(data, data + size));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

}  // namespace platform

using platform::MoviePlayer;

// A play that starts the movie moving takes the sound to its position, not
// only where it has drifted away.
int Mov_Play(KitHandle movie) {
    MoviePlayer* m = platform::movieOf(movie, false);
    if (!m) return -1;
    const bool was = m->playing;
    m->playing = m->position < platform::durationOf(*m);
    if (m->playing && !was) {
        m->soundJumped = true;
        platform::waitForSound(*m);
    }
    return 0;
}

int Mov_Pause(KitHandle movie) {
    MoviePlayer* m = platform::movieOf(movie, false);
    if (!m) return -1;
    m->playing = false;
    m->waitsForSound = m->owesShownAfter = false;
    return 0;
}

int Mov_Seek(KitHandle movie, int milliseconds) {
    MoviePlayer* m = platform::movieOf(movie, false);
    if (!m) return -1;
    m->position = std::clamp(static_cast<double>(milliseconds), 0.0, platform::durationOf(*m));
    m->soundJumped = true;
    if (m->playing) platform::waitForSound(*m);
    return 0;
}

int Mov_Tell(KitHandle movie) {
    MoviePlayer* m = platform::movieOf(movie, true);
    return m ? static_cast<int>(m->position) : -1;
}

int Mov_GetState(KitHandle movie) {
    MoviePlayer* m = platform::movieOf(movie, true);
    if (!m) return -1;
    return m->playing ? 1 : 0;
}

int Mov_SetSpeed(KitHandle movie, double rate) {
    MoviePlayer* m = platform::movieOf(movie, false);
    if (!m) return -1;
    m->rate = std::isfinite(rate) ? std::clamp(rate, 0.0, 100.0) : 1.0;
    return 0;
}

int Mov_SetVolume(KitHandle movie, int volume) {
    MoviePlayer* m = platform::movieOf(movie, false);
    if (!m) return -1;
    m->volume = std::clamp(volume, 0, 10000);
    return 0;
}

int Mov_GetTotalFrames(KitHandle movie) {
    MoviePlayer* m = platform::movieOf(movie, true);
    return m ? static_cast<int>(std::min<int64_t>(m->decoder.totalFrames, INT32_MAX)) : -1;
}

int Mov_GetFrameTime(KitHandle movie) {
    MoviePlayer* m = platform::movieOf(movie, true);
    return m ? static_cast<int>(std::min<int64_t>(platform::Movie_FrameMicroseconds(m->decoder), INT32_MAX))
             : -1;
}

bool Mov_IsPlayableFile(const char* path) {
    if (!path) return false;
    const KitHandle file = Fil_OpenRead(path);
    if (file <= 0) return false;
    // The kind shows in the first page of the stream.
    uint8_t head[256];
    const int64_t read = Fil_Read(head, sizeof head, file);
    platform::Handles_Delete(file);
    return read > 0 && platform::Movie_LooksLikeTheora(head, static_cast<size_t>(read));
}
