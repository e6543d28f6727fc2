// Movies. A movie file (Ogg Theora, with or without Vorbis sound) loads
// through Img_LoadFile as an image whose pixels are the frame at its play
// position; images derived from it show the same frame. The position runs
// with the platform's clock while the movie plays, times its rate, and stops
// at the end; a play or a seek waits for the sound's first frame to be heard,
// an output that falls behind (a machine too busy to play or mix the sound in
// time) holds the position as long, and one that catches up after lets it
// run on faster as far, never past the clock. The sound plays through the
// mixer with the movie, at its position and rate; it counts in the total of
// sounds held, and a movie whose sound finds no room there plays without it.
// Every operation returns -1 for a handle that is no movie.
#pragma once

#include "platform/handles/handles.h"

// Plays from the position it stands at (at the end it stays there).
int Mov_Play(KitHandle movie);
int Mov_Pause(KitHandle movie);
// Moves to a time in milliseconds, clamped to the movie.
int Mov_Seek(KitHandle movie, int milliseconds);
// The play position in milliseconds.
int Mov_Tell(KitHandle movie);
// 1 playing, 0 paused or ended.
int Mov_GetState(KitHandle movie);
// 1.0 the movie's own speed.
int Mov_SetSpeed(KitHandle movie, double rate);
// Hundredths of a decibel above -100 dB, as sounds count their volumes:
// 10000 the sound as it is, 0 silent.
int Mov_SetVolume(KitHandle movie, int volume);
int Mov_GetTotalFrames(KitHandle movie);
// Microseconds per frame.
int Mov_GetFrameTime(KitHandle movie);
// Whether the file holds a movie of the kind this platform plays, by its
// first bytes, whatever its name says; false for a file that does not open.
bool Mov_IsPlayableFile(const char* path);
