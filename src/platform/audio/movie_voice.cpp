#include "platform/audio/movie_voice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <vector>

#include "platform/audio/output_clock.h"
#include "platform/audio/sound_mixer.h"
#include "platform/audio/vorbis_start.h"
#include "platform/backend/backend.h"
#include "platform/files/log.h"
#include "platform/images/movie_sound.h"

namespace platform {
namespace {

std::atomic<bool> g_connected{false};

// The frequencies a sound may play at; a movie whose speed takes its sound
// outside them plays silent.
constexpr double kLowestFrequency = 100;
constexpr double kHighestFrequency = 400000;

// What the mix makes next is heard once the output has played what it holds, so
// the voice's rate is nudged, too little to be heard, toward where the picture
// will stand then. How far ahead of it the mix stands (seconds of the game's
// clock, behind when negative) is smoothed over this long.
constexpr double kSmoothingSeconds = 0.2;
// The nudge: a tenth of a percent per millisecond off, up to half a percent,
// a change of pitch of some cents, which nobody hears.
constexpr double kNudgePerSecond = 1.0;
constexpr double kMostNudge = 0.005;
// Further off than this the nudge would take seconds to bring the sound back,
// or never (a stalled output, or a pace it cannot follow): it goes to its place
// at once.
constexpr double kJumpSeconds = 0.02;
// Where the output keeps such a pace, a jump goes this part of that past the
// sound's place, so that it jumps half as often, and never further off.
constexpr double kPastItsPlace = 0.75;
// A play or a seek holds the picture until the output has taken the sound's
// first frame, so that whatever holds up a start holds up both alike. The
// bound: the voice is placed before each slice of the mix (kMixSlice frames,
// 10.7 ms at 48 kHz) for the moment the output's clock says the slice is heard
// (output_clock.cpp), so a slice starts within kJumpSeconds (20 ms) of its
// picture, and the sound is heard within 20 + 10.7 = 31 ms of it, back there by
// the next slice after a stall or a change of pace or speed. What nobody can
// foretell adds to that: a stall, a take early or late, a slow output's takes
// changing size. What the output holds at a change of the movie's speed plays
// at the old speed; further off than this it jumps, which the change of pitch
// covers, and a slow ramp is nudged.
constexpr double kJumpAtChangeSeconds = 0.005;
// An output whose clock has run this far past the end of what it took has
// stalled; one that only takes slowly stands no further behind than its
// takes waver. All it holds is heard later by as long as it stalls, so the
// picture stands still at once, before what it planned for that sound.
constexpr double kStalledSeconds = 0.01;
// A sound further behind its picture than kJumpSeconds, as its output took
// less than the clock ran (an output slowed or stalled by a busy machine, or
// silence played in place of a mix made too late), has the picture stand
// still as long, as the sound fell behind, rather than jumping to it:
// whatever holds back the output holds back the picture alike, and the sound
// is heard whole. From then on the picture keeps with it closely, standing
// still whenever the sound is kHeldWithinSeconds behind (a picture that
// stands still so briefly is hardly seen), until the sound has kept with it
// for kSpellSeconds: this spell. An output that has played nothing of the
// mix for kLongestStillSeconds (stalled, gone, or given no mix in time), as
// one that did not play a sound's start in the second its picture waits for
// it, holds the picture no longer, so that it never freezes it: for the rest
// of the spell the sound jumps to its picture instead. An output that then
// catches up (takes faster, or what it held plays) puts the sound ahead of
// its picture: as far as the picture stood still for it, the picture runs on
// twice as fast to meet it, within the same bounds, rather than the sound
// going back and being heard twice; so an output that keeps its pace on
// average costs the movie's time nothing, and one steadily slow slows it.
constexpr double kHeldWithinSeconds = 0.005;
constexpr double kSpellSeconds = 1.0;
constexpr double kLongestStillSeconds = 1.0;
// The stands and runs a picture may have ahead of it at once (one each slice
// of the mix over a second of a slow output's latency, and more); past that
// one is added to the last of its kind, or the sound jumps.
constexpr size_t kStillsKept = 128;
// A sound that starts further than this from its picture (in frames) is
// silent as long as any movie plays; nearer, its frames count exactly.
constexpr double kFarthestFrame = 1e15;

// An output whose clock runs fast or slow plays at its own rate, which the
// voice follows so that the sound keeps its pitch; one whose pace is no clock's
// plays at its nominal rate, and keeps its picture by jumps where the nudge
// falls short.
double heardRate() {
    return Output_HeardRate(Mixer_OutputRate(), Mixer_Rate());
}

// Mov_SetVolume's 0 to 10000 is hundredths of a decibel above -100 dB, as
// the volumes of sounds are counted: 10000 the sound as it is, 0 silence.
float gainOf(int volume) {
    return Mixer_HundredthsToGain(std::clamp(volume, 0, 10000) - 10000);
}

class MovieVoice final : public MovieSound, VoiceKeeper {
  public:
    // The sound's first frame stands `start` data frames into the movie (before it when negative).
    MovieVoice(std::shared_ptr<const SoundData> data, double start) : voice_(std::move(data)), start_(start) {
        voice_.movie = true;
        voice_.keeper = this;
        // The mix adds to them as it runs, which is no time to allocate.
        stills_.reserve(kStillsKept);
    }
    ~MovieVoice() override {
        if (!voice_.listed.load(std::memory_order_acquire)) return;
        auto lock = Mixer_Lock();
        Mixer_Detach(voice_);
    }
    MovieVoice(const MovieVoice&) = delete;
    MovieVoice& operator=(const MovieVoice&) = delete;

    SoundVoice& Voice() { return voice_; }

    SoundStart Follow(const MovieSoundState& state) override {
        if (!g_connected.load(std::memory_order_acquire)) return {};
        SoundVoice& v = voice_;
        const SoundData& d = *v.data;
        const double frequency = d.sourceRate * state.rate;
        const bool audible = state.playing && frequency >= kLowestFrequency &&
                             frequency <= kHighestFrequency &&
                             frameAt(state.position) < static_cast<double>(d.dataFrames);
        auto lock = Mixer_Lock();
        v.gainLeft = v.gainRight = gainOf(state.volume);
        // A sound whose decoder has failed stays silent: it is never read or sought again.
        if (!audible || v.decoder->failed) {
            v.playing = false;
            Mixer_Detach(v);
            started_ = starting_ = false;
            forgetStills();
            return {};
        }
        // A sound that ended or failed by itself while its movie played on
        // waits for a seek or a new play.
        if (started_ && !v.playing.load(std::memory_order_relaxed) && !state.jumped) {
            forgetStills();
            return {};
        }
        v.frequency = static_cast<int>(std::lround(frequency));
        if (state.jumped || !started_) {
            // Only an output that takes frames ever plays the first one: a
            // picture waits for none that takes nothing.
            starting_ = state.starting && Mixer_OutputTakenFrom() >= 0;
            firstFrame_ = -1;
            forgetStills();
            takenFrom_ = Mixer_OutputTakenFrom();
            tookMixAt_ = Clock_Microseconds();
            if (starting_) {
                seekTo(frameAt(state.position));
                startData_ = v.mixedData;
            } else {
                place(state);
            }
        } else if (starting_) {
            // Until the picture runs, the sound keeps the pace; from then on
            // the two run together, and the sound keeps with its picture. A
            // picture that waited its longest for a start the output has not
            // played stood still its longest.
            starting_ = state.starting;
            if (!starting_ && startHeard(state).kind != SoundStart::Kind::Heard) {
                const int64_t now = Clock_Microseconds();
                noteBehind(now);
                jumpsInSpell_ = true;
            }
        } else {
            // As at a change of speed, the first present learnt moves the
            // picture at once, a jump nobody hears; after it, how late the
            // picture is seen moves little at a time, so that the sound breaks
            // at no long turn. A change of speed, which covers a jump, has the
            // sound jump behind its picture too.
            const bool speed = state.rate != lastRate_;
            const bool firstPresent = lastShownAfter_ == 0 && state.shownAfter > 0;
            keepWith(state, speed || firstPresent ? kJumpAtChangeSeconds : kJumpSeconds, !speed);
        }
        lastMicros_ = state.micros;
        lastRate_ = state.rate;
        lastShownAfter_ = state.shownAfter;
        followed_ = state;
        if (v.decoder->failed) {
            starting_ = false;
            forgetStills();
            return {};
        }
        v.looping = false;
        v.playing = true;
        Mixer_Attach(v);
        started_ = true;
        return starting_ ? startHeard(state) : SoundStart{SoundStart::Kind::Plays};
    }

    int64_t StillWithin(int64_t from, int64_t to) override {
        if (!g_connected.load(std::memory_order_acquire)) return 0;
        auto lock = Mixer_Lock();
        const int64_t still = stillBetween(from, to);
        std::erase_if(stills_, [&](const Still& s) { return s.to <= to; });
        ranTo_ = std::max(ranTo_, to);
        return still;
    }

    // Between two looks of the game at the movie, an output that takes fast or
    // slowly has the mix make more or less sound than the picture moves, in
    // lumps of its takes: each slice is put where its picture will stand when
    // heard (caller holds the lock).
    void BeforeSlice(SoundVoice&) override {
        if (starting_) {
            if (firstFrame_ < 0) firstFrame_ = Mixer_NextOutputFrame(voice_);
            return;
        }
        if (started_) keepWith(followed_, kJumpSeconds, true);
    }

  private:
    // The data frame that plays at a time of the movie, in milliseconds.
    double frameAt(double milliseconds) const {
        return milliseconds / 1000.0 * voice_.data->sourceRate - start_;
    }

    // How long the output plays what it holds before what the mix makes next
    // (caller holds the lock): less than nothing while the output stalls, as
    // its clock runs on past what it took.
    double leadSeconds(const MovieSoundState& state) const {
        return (static_cast<double>(Mixer_NextOutputFrame(voice_)) - Mixer_OutputFrameAt(state.micros)) /
               Mixer_OutputRate();
    }

    // The data frame that the mix should make next: where the picture seen
    // when it is heard stood, the picture being seen a while after its time.
    // Each stand or run of the picture ahead is for sound mixed before, heard
    // by the end of it: the picture is taken as seen once they are all done.
    double frameDue(const MovieSoundState& state, double lead) const {
        const int64_t still = stillBetween(state.micros, INT64_MAX);
        const double ran = static_cast<double>(seenAt(state, lead) - state.micros - still) / 1e6;
        return frameAt(state.position + ran * 1000.0 * state.rate);
    }

    // When the picture seen as the mix's next frame is heard stood there:
    // the platform clock, `lead` from the state (caller holds the lock).
    static int64_t seenAt(const MovieSoundState& state, double lead) {
        return state.micros + std::llround((std::max(lead, 0.0) - state.shownAfter) * 1e6);
    }

    // Microseconds the picture stands still from `from` to `to`, less those
    // it gains running on faster (caller holds the lock).
    int64_t stillBetween(int64_t from, int64_t to) const {
        int64_t still = 0;
        for (const Still& s : stills_) {
            const int64_t within = std::max<int64_t>(std::min(s.to, to) - std::max(s.from, from), 0);
            still += s.runs ? -within : within;
        }
        return still;
    }

    void forgetStills() {
        stills_.clear();
        owed_ = 0;
    }

    // Puts the sound where its picture is due, or `ahead` seconds ahead of
    // it (behind when negative; caller holds the lock).
    void place(const MovieSoundState& state, double ahead = 0) {
        seekTo(frameDue(state, leadSeconds(state)) + ahead * voice_.data->sourceRate * state.rate);
    }

    // Caller holds the lock.
    void seekTo(double dataFrame) {
        SoundVoice& v = voice_;
        Mixer_SeekVoice(
            v, std::llround(std::clamp(dataFrame, -kFarthestFrame, static_cast<double>(v.data->dataFrames))));
        v.tune = Mixer_Rate() / heardRate();
        smoothedAhead_ = 0;
    }

    // When the output played the sound's first frame, as reckoned from where
    // the mix stands (keepWith), later by any silence the output played since;
    // known once the output has taken that frame (caller holds the lock).
    SoundStart startHeard(const MovieSoundState& state) const {
        SoundStart start{SoundStart::Kind::NotYetHeard};
        if (firstFrame_ < 0 || Mixer_OutputTakenFrom() < firstFrame_) return start;
        const double lead = leadSeconds(state);
        if (lead < -kStalledSeconds) return start;
        const double played = (voice_.mixedData - startData_) / (voice_.data->sourceRate * state.rate);
        start.kind = SoundStart::Kind::Heard;
        start.heardMicros = state.micros + std::llround((std::max(lead, 0.0) - played) * 1e6);
        return start;
    }

    // Nudges the voice's rate toward its picture from how far ahead of it
    // the mix stands, or puts it there when it is further off than
    // `jumpBeyond` seconds; a sound that far behind holds its picture
    // instead where it `mayHold` (caller holds the lock).
    void keepWith(const MovieSoundState& state, double jumpBeyond, bool mayHold) {
        SoundVoice& v = voice_;
        const int64_t now = Clock_Microseconds();
        noteTakes(now);
        // A stalled output's next frame is heard no sooner than it would be
        // were the output to play on now (frameDue), so that how far behind
        // its picture the sound is known is at most what it is; and where it
        // stands otherwise is known only once the output takes frames again.
        const double stalledFor = stalledSeconds(state);
        const double lead = leadSeconds(state) + stalledFor;
        const bool stalled = stalledFor > kStalledSeconds || lead < -kStalledSeconds;
        // What the output held as it stalled is heard late as well.
        const bool atOnce = stalledFor > 0 || stalledBefore_;
        stalledBefore_ = stalledFor > 0;
        double ahead = (v.mixedData - frameDue(state, lead)) / (v.data->sourceRate * state.rate);
        // Where the nudge at its most cannot follow this output's pace, going
        // past its place the other way lets the sound drift back across its
        // picture before it must jump, or hold its picture, again.
        const bool drifting =
            std::abs(smoothedAhead_) * kNudgePerSecond >= kMostNudge && (smoothedAhead_ > 0) == (ahead > 0);
        const bool holding = inSpell(now) && !jumpsInSpell_;
        if (mayHold && ahead < -(holding ? kHeldWithinSeconds : jumpBeyond) &&
            holdPicture(-ahead, now, seenAt(state, lead), atOnce))
            return;
        if (stalled) return;
        if (mayHold && owed_ > 0 && ahead > (inSpell(now) ? kHeldWithinSeconds : jumpBeyond)) {
            ahead -= static_cast<double>(runPicture(ahead, seenAt(state, lead))) / 1e6;
            if (ahead <= jumpBeyond) return;
        }
        if (std::abs(ahead) > jumpBeyond) {
            place(state, drifting ? -std::copysign(kPastItsPlace * jumpBeyond, ahead) : 0.0);
            // A sound ahead of its picture has caught up with it: what it is
            // put behind, to drift back across, holds the picture no longer.
            if (ahead > 0) behindBefore_ = false;
            return;
        }
        const double seconds =
            std::clamp(static_cast<double>(state.micros - lastMicros_) / 1e6, 0.0, kSmoothingSeconds);
        smoothedAhead_ += (ahead - smoothedAhead_) * seconds / kSmoothingSeconds;
        const double nudge = std::clamp(kNudgePerSecond * smoothedAhead_, -kMostNudge, kMostNudge);
        v.tune = (1.0 - nudge) * Mixer_Rate() / heardRate();
    }

    // The frames the output took at a time, the most of late (caller holds the lock).
    void noteTakes(int64_t now) {
        const int64_t taken = Mixer_OutputTakenFrom();
        if (taken == takenFrom_) return;
        if (takenFrom_ >= 0 && taken > takenFrom_)
            lastTake_ = std::max(taken - takenFrom_, lastTake_ - lastTake_ / 8);
        takenFrom_ = taken;
        tookMixAt_ = now;
    }

    // How long the output's clock has run past the end of what it last took
    // at the state's time, in seconds (caller holds the lock).
    double stalledSeconds(const MovieSoundState& state) const {
        if (takenFrom_ < 0 || lastTake_ <= 0) return 0;
        const double end = static_cast<double>(takenFrom_ + lastTake_);
        return std::max((Mixer_OutputFrameAt(state.micros) - end) / Mixer_OutputRate(), 0.0);
    }

    // Whether the sound fell behind its picture lately: a spell (caller holds the lock).
    bool inSpell(int64_t now) const {
        return behindBefore_ && static_cast<double>(now - lastBehind_) <= kSpellSeconds * 1e6;
    }
    void noteBehind(int64_t now) {
        if (!inSpell(now)) jumpsInSpell_ = false;
        behindBefore_ = true;
        lastBehind_ = now;
    }

    // Has the picture stand still for a sound `behind` seconds behind it as
    // the sound fell behind, up to `seen`, the time of the picture seen as
    // that sound is heard (or once the picture has run to there, after any
    // stand before), unless the output has played nothing of the mix too long
    // (caller holds the lock).
    bool holdPicture(double behind, int64_t now, int64_t seen, bool atOnce) {
        noteBehind(now);
        if (static_cast<double>(now - tookMixAt_) > kLongestStillSeconds * 1e6) jumpsInSpell_ = true;
        if (jumpsInSpell_) return false;
        const int64_t micros = std::llround(behind * 1e6);
        if (!(atOnce ? standNow(micros) : addStill(micros, seen, false))) return false;
        owed_ += micros;
        return true;
    }

    // Has the picture run on twice as fast for a sound `ahead` seconds ahead
    // of it, as far as it stood still and has not yet made up, up to `seen`
    // as holdPicture; the microseconds it gains (caller holds the lock).
    int64_t runPicture(double ahead, int64_t seen) {
        const int64_t micros = std::min<int64_t>(std::llround(ahead * 1e6), owed_);
        if (micros <= 0 || !addStill(micros, seen, true)) return 0;
        owed_ -= micros;
        return micros;
    }

    // Has the picture stand still `micros` from where it has run to (once a
    // stand or run under way ends), and what it planned after that later by
    // as much (caller holds the lock).
    bool standNow(int64_t micros) {
        int64_t at = ranTo_;
        auto next = stills_.begin();
        while (next != stills_.end() && next->to <= at)
            ++next;
        if (next != stills_.end() && next->from < at) at = (next++)->to;
        const bool joins = next != stills_.begin() && !(next - 1)->runs && (next - 1)->to == at;
        if (!joins && stills_.size() == kStillsKept) return false;
        for (auto later = next; later != stills_.end(); ++later) {
            later->from += micros;
            later->to += micros;
        }
        if (joins) {
            (next - 1)->to += micros;
        } else {
            stills_.insert(next, {at, at + micros, false});
        }
        smoothedAhead_ = 0;
        return true;
    }

    // Adds a stand, or a run, of `micros` ending at `seen`, or after those
    // before it (caller holds the lock).
    bool addStill(int64_t micros, int64_t seen, bool runs) {
        const int64_t from = std::max({seen - micros, ranTo_, stills_.empty() ? ranTo_ : stills_.back().to});
        const bool sameKind = !stills_.empty() && stills_.back().runs == runs;
        if (sameKind && (stills_.back().to == from || stills_.size() == kStillsKept)) {
            stills_.back().to += micros;
        } else if (stills_.size() < kStillsKept) {
            stills_.push_back({from, from + micros, runs});
        } else {
            return false;
        }
        smoothedAhead_ = 0;
        return true;
    }

    SoundVoice voice_;
    double start_;
    bool started_ = false;  // the movie played with its sound since the sound last stopped
    // The sound started where its picture waits for it, and the picture does
    // not yet run: the output frame that plays its first frame, -1 until
    // the mix makes it.
    bool starting_ = false;
    int64_t firstFrame_ = -1;
    double startData_ = 0;       // the data frame it started from
    int64_t lastMicros_ = 0;     // the platform clock when the sound last followed
    double lastRate_ = 1.0;      // the movie's speed then
    double lastShownAfter_ = 0;  // and how late its picture was seen
    double smoothedAhead_ = 0;   // seconds
    MovieSoundState followed_;   // as the sound last followed it
    // When the picture stands still for its sound, or runs on twice as fast
    // to make up for a stand, one after another, and how far it has run;
    // the microseconds it stood still that it has yet to make up; when the
    // sound was last found behind, and whether it jumps for the rest of that
    // spell; the output's last take as the sound last looked, when the
    // output last took frames of the mix (all on the platform clock), the
    // frames it takes at a time, and whether it had stalled then.
    struct Still {
        int64_t from, to;
        bool runs;
    };
    std::vector<Still> stills_;
    int64_t ranTo_ = 0;
    int64_t owed_ = 0;
    bool behindBefore_ = false;
    int64_t lastBehind_ = 0;
    bool jumpsInSpell_ = false;
    int64_t takenFrom_ = -1;
    int64_t tookMixAt_ = 0;
    int64_t lastTake_ = 0;  // frames
    bool stalledBefore_ = false;
};

int64_t room() {
    return std::max<int64_t>(Sound_HeldBytesLimit() - Sound_HeldBytes(), 0);
}

// The stream is held as a sound decoded while it plays is: its file counts
// in the total of sounds held, and so does what its voice holds of its own,
// a converter always, as the movie's speed may change at any time.
std::unique_ptr<MovieSound> make(std::vector<uint8_t>&& oggVorbis, double pictureStart) {
    if (!g_connected.load(std::memory_order_acquire)) return nullptr;
    try {
        const int64_t soundStart = Vorbis_MoveStartToZero(oggVorbis);
        auto data = std::make_shared<SoundData>();
        if (!data->held.TrySet(static_cast<int64_t>(oggVorbis.size()))) {
            Log_Write("movie: the sounds held leave no room for a movie's sound; it plays without\n");
            return nullptr;
        }
        auto image = std::make_shared<const std::vector<uint8_t>>(std::move(oggVorbis));
        auto decoder = std::make_unique<SoundDecoder>();
        // What libvorbis will hold must fit in what the total has left, as
        // for any sound decoded as it plays.
        if (!Decoder_Open(*decoder, image, room())) {
            if (decoder->lackedRoom)
                Log_Write("movie: the sounds held leave no room for a movie's sound; it plays without\n");
            return nullptr;
        }
        data->image = image;
        data->decoded = false;
        data->channels = decoder->channels;
        data->sourceRate = decoder->rate;
        data->dataRate = decoder->rate;
        data->sourceFrames = data->dataFrames = decoder->lengthFrames;
        const double start = static_cast<double>(soundStart) - pictureStart * decoder->rate;
        auto sound =
            std::make_unique<MovieVoice>(std::move(data), std::clamp(start, -kFarthestFrame, kFarthestFrame));
        SoundVoice& v = sound->Voice();
        v.decoder = std::move(decoder);
        v.converterHeld = true;
        if (!Mixer_HoldVoice(v)) {
            Log_Write("movie: the sounds held leave no room for a movie's sound; it plays without\n");
            return nullptr;
        }
        return sound;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const MovieSoundMaker kMaker{room, make};

}  // namespace

void MovieVoice_Connect(bool connect) {
    g_connected.store(connect, std::memory_order_release);
    Movie_SetSoundMaker(connect ? &kMaker : nullptr);
}

}  // namespace platform
