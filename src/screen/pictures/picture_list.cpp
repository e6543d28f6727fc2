/*
 * Keeps Game_PictureList sorted by picture number and finds pictures in it: FindPictureIndex
 * starts from the 31 sample numbers that RebuildPictureIndex takes at evenly spaced positions,
 * then walks to the exact place. Changes to the list set PictureOrderChanged, and
 * RebuildPictureDrawOrder refills PictureDrawOrder with list positions and clears the flag.
 */
#include "screen/pictures/picture_list.h"

#include <algorithm>

#include "platform/system/sys.h"
#include "screen/pictures/picture_sources.h"

void PictureListRecord::Clear(bool release) {
    if (release) {
        for (Game_Picture& picture : pictures) {
            // A baked image of -1 skips both the pieces and the baked image of that picture.
            if (picture.bakedImage == -1) continue;
            for (KitHandle piece : picture.pieces)
                Sys_DeleteHandle(piece);
            Sys_DeleteHandle(picture.bakedImage);
        }
        ClearPictureImageCache();
    }
    pictures.clear();
    count = 0;
    samples.fill(0);
    PictureDrawOrder.clear();
    // The emptied draw order is marked to be rebuilt before it is next used.
    PictureOrderChanged = 1;
}

int32_t FindPictureIndex(int32_t number) {
    const PictureListRecord& list = Game_PictureList;
    const int32_t size = static_cast<int32_t>(list.pictures.size());
    int32_t index = 0;
    // Sample i holds the number at position count·(i+1)/32, and index stops after the last sample
    // below the number: with count 64, a first sample below and a second at or above it give index
    // 2.
    for (int32_t i = 0; i < 31; ++i) {
        if (list.samples[static_cast<size_t>(i)] >= number) break;
        index = static_cast<int32_t>(int64_t{list.count} * (i + 1) / 32);
    }
    // count can differ from the present size until the next rebuild, hence the clamp.
    index = std::clamp(index, 0, size);
    // Samples left behind by an insertion or removal could skip past the
    // number; stepping back keeps the answer right whatever they hold.
    while (index > 0 && list.pictures[static_cast<size_t>(index - 1)].number >= number)
        --index;
    while (index < size && list.pictures[static_cast<size_t>(index)].number < number)
        ++index;
    return index;
}

void RebuildPictureIndex() {
    PictureListRecord& list = Game_PictureList;
    list.count = static_cast<int32_t>(list.pictures.size());
    if (list.count <= 0) return;
    // The highest position read, count·31/32, stays below count.
    for (int32_t i = 0; i < 31; ++i)
        list.samples[static_cast<size_t>(i)] =
            list.pictures[static_cast<size_t>(int64_t{list.count} * (i + 1) / 32)].number;
}

bool ComparePictureDrawOrder(const Game_Picture& a, const Game_Picture& b) {
    if (a.drawPriority != b.drawPriority) return a.drawPriority < b.drawPriority;
    return a.number < b.number;
}

void RebuildPictureDrawOrder() {
    const std::vector<Game_Picture>& pictures = Game_PictureList.pictures;
    PictureDrawOrder.resize(pictures.size());
    bool prioritised = false;
    for (size_t i = 0; i < pictures.size(); ++i) {
        PictureDrawOrder[i] = static_cast<int32_t>(i);
        prioritised = prioritised || pictures[i].drawPriority != 0;
    }
    // The list is already in ascending number, which is the comparator's order while every
    // priority is 0, so sorting is skipped then; unique numbers make the order total.
    if (prioritised)
        std::sort(PictureDrawOrder.begin(), PictureDrawOrder.end(), [&pictures](int32_t a, int32_t b) {
            return ComparePictureDrawOrder(pictures[static_cast<size_t>(a)],
                                           pictures[static_cast<size_t>(b)]);
        });
    PictureSortEnabled = prioritised ? 1 : 0;
    PictureOrderChanged = 0;
}

Game_Picture* FindPicture(int32_t number) {
    const int32_t index = FindPictureIndex(number);
    std::vector<Game_Picture>& pictures = Game_PictureList.pictures;
    if (static_cast<size_t>(index) < pictures.size() && pictures[static_cast<size_t>(index)].number == number)
        return &pictures[static_cast<size_t>(index)];
    return nullptr;
}

Game_Picture& InsertPictureAt(int32_t index, int32_t number) {
    std::vector<Game_Picture>& pictures = Game_PictureList.pictures;
    auto it = pictures.emplace(pictures.begin() +
                               std::clamp<int32_t>(index, 0, static_cast<int32_t>(pictures.size())));
    it->number = number;
    PictureOrderChanged = 1;
    return *it;
}
