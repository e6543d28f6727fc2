// The one list of numbered pictures, kept in ascending number, with a small
// index of sample numbers for the lookup by number, and the draw order by
// priority. The draw order holds positions in the list, never addresses: it
// is rebuilt whenever the list changed before it is used.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/pictures/game_picture.h"

struct PictureListRecord {
    std::vector<Game_Picture> pictures;  // ascending number, numbers unique
    int32_t count = 0;
    std::array<int32_t, 32> samples{};  // the first 31 are used

    // Destroys every picture. With the release flag the picture image cache
    // is emptied with its images, and so are the pictures' own baked copies.
    void Clear(bool release);
};

extern PictureListRecord Game_PictureList;
// Positions in Game_PictureList.pictures, by (priority, number).
extern std::vector<int32_t> PictureDrawOrder;
// The pictures are drawn in PictureDrawOrder while it is set.
extern uint8_t PictureSortEnabled;
// The list or a draw priority changed: PictureDrawOrder must be rebuilt.
extern uint8_t PictureOrderChanged;

// The position of the first picture whose number is at least `number`; the
// list's size when there is none.
int32_t FindPictureIndex(int32_t number);
// Recounts the list and refreshes the samples; after every insertion or removal.
void RebuildPictureIndex();
// Priority first, then number.
bool ComparePictureDrawOrder(const Game_Picture& a, const Game_Picture& b);
// Refills PictureDrawOrder; sorting stays on only while some picture has a
// priority other than 0.
void RebuildPictureDrawOrder();
// The picture of that number, or null.
Game_Picture* FindPicture(int32_t number);
// Inserts a fresh picture of that number at the position (kept sorted by the caller).
Game_Picture& InsertPictureAt(int32_t index, int32_t number);
