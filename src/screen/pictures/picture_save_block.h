// The pictures' save block: the count, then each picture in list order. The
// writer always writes the current format; the reader takes each part of a
// record only from the save version that added it.
#pragma once

#include <cstdint>

struct Game_Picture;
struct PictureListRecord;

// The list holds at most this many pictures in a save: the count is 16 bits.
constexpr int32_t kMaxSavedPictures = 32767;

void WritePictureSave(const Game_Picture& picture);
// Reads one record into a fresh picture; false when the data end before the
// record does or the record is damaged (the over-read flag is then set).
// With reload the picture's source is loaded again and it is ready to draw.
bool ReadPictureSave(Game_Picture& picture, bool reload);

void WritePicturesSave(const PictureListRecord& list);
// apply: into the live list, whose pictures then load their sources; the
// live game is touched only then. Erased records are dropped.
bool ReadPicturesSave(PictureListRecord& list, bool apply);
