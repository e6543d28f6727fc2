// A movie's sound, played by the mixer. The mixer stands above the movies,
// so it hands them its maker as it starts and takes it back as it stops.
// Internal to the platform.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Where the movie stands, as the sound follows it.
struct MovieSoundState {
    bool playing = false;
    double rate = 1.0;
    double position = 0.0;  // milliseconds
    int64_t micros = 0;     // the platform clock at which the movie stands there
    // How long after a time of the movie its picture is seen, in seconds.
    double shownAfter = 0;
    int volume = 10000;  // Mov_SetVolume's
    // The position was set (a seek, or a play that starts again): the sound
    // goes there at once rather than being nudged toward it.
    bool jumped = false;
    // The picture stands at its position until the sound starts there: the
    // movie's time runs from the moment the sound's first frame is heard.
    bool starting = false;
};

// What a sound tells a picture that waits for it (MovieSound::Follow).
struct SoundStart {
    enum class Kind {
        None,         // nothing to wait for: the sound is silent, or no output plays it
        NotYetHeard,  // its first frame is yet to be heard
        Heard,        // its first frame is heard at `heardMicros`
        Plays,        // it plays along with a picture that runs
    };
    Kind kind = Kind::None;
    int64_t heardMicros = 0;  // the platform clock
};

class MovieSound {
  public:
    virtual ~MovieSound() = default;
    // Called by the game's thread whenever the movie's state is brought up
    // to date; for a state that is `starting`, says when the sound's first
    // frame is heard, once the output has taken it.
    virtual SoundStart Follow(const MovieSoundState& state) = 0;
    // How long of the platform clock's microseconds from `from` to `to` the
    // picture stands still, where its sound fell behind it as the output took
    // less than the clock ran, so that the sound is heard whole with it; less
    // than nothing where it runs on faster as the output catches up, to make
    // up for that: asked by the game's thread as the picture runs over that
    // time, in turn.
    virtual int64_t StillWithin(int64_t from, int64_t to) = 0;
};

struct MovieSoundMaker {
    // The bytes the sound's stream may take in the total of sounds held.
    int64_t (*room)();
    // The sound of a movie from its Vorbis stream, or null when it cannot
    // play. The picture's first frame stands at pictureStart seconds of the
    // file's time; the sound stands where its own granule positions put it.
    std::unique_ptr<MovieSound> (*make)(std::vector<uint8_t>&& oggVorbis, double pictureStart);
};

// Null: movies load without sound.
void Movie_SetSoundMaker(const MovieSoundMaker* maker);

}  // namespace platform
