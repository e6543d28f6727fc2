// The sound of movies, played by the mixer as a voice that follows its
// movie: its position, rate, pause and end, at the movie's volume. Internal
// to the platform.
#pragma once

namespace platform {

// Sound_Start hands the movies the maker of their sound when the output is
// open, and Sound_Stop takes it back; a movie loaded without it is silent.
void MovieVoice_Connect(bool connect);

}  // namespace platform
