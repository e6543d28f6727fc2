// A movie image: its decoder, its play clock and the pixels it paints.
// Internal to the platform; the engine uses the Mov_ operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/graphics/graphics_internal.h"
#include "platform/handles/handles.h"
#include "platform/images/movie_decoder.h"
#include "platform/images/movie_sound.h"

namespace platform {

struct MoviePlayer {
    MovieDecoder decoder;
    std::shared_ptr<gfx::PixelBuffer> pixels;
    bool playing = false;
    double rate = 1.0;
    double position = 0.0;    // milliseconds
    int64_t clockMicros = 0;  // the platform clock at the last refresh
    int64_t shownFrame = -1;  // the frame whose picture the pixels hold
    int volume = 10000;       // 0 to 10000
    // The sound of a movie that has one, while the mixer can play it.
    std::unique_ptr<MovieSound> sound;
    bool soundJumped = false;  // the position was set since the sound last followed
    // From a play or a seek, the picture stands where it was put until its
    // sound's first frame is heard there (MovieSoundState::starting).
    bool waitsForSound = false;
    int64_t waitedSince = 0;  // the platform clock when the sound was told of the play
    SoundStart soundStart;
    // It ran from there before how late pictures are seen was learnt.
    bool owesShownAfter = false;

    MoviePlayer() = default;
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;
    ~MoviePlayer();
};

// An image handle for an Ogg Theora file image, or -1: the bytes are copied,
// or taken. The file stays held while the movie is loaded, counted in the
// budget of images held; a movie that would pass it is not loaded.
KitHandle MoviePlayer_Load(const uint8_t* data, size_t size);
KitHandle MoviePlayer_Load(gfx::CountedBytes&& bytes);
// Brings the play position up to the clock and the pixels up to the
// position; and the sound after them, unless an operation that changes the
// movie refreshes it first.
void MoviePlayer_Refresh(MoviePlayer& movie, bool follow = true);

// A movie's picture is seen once the screen it is drawn into is presented,
// maybe a turn after its time was taken, and its sound is to be heard with it
// then: the movies learn how long after their pixels are read the screen is
// presented (0 until a present follows a read) and tell their sounds.
// Refreshes the movie as its pixels are read for drawing.
void MoviePlayer_Read(MoviePlayer& movie);
// The screen was presented, with what was drawn into it since the last present.
void Movie_NotePresented();
// Forgets what presents were learnt (as the platform starts).
void Movie_ForgetPresents();

}  // namespace platform
