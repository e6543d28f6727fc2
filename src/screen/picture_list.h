// The numbered pictures. Only what the runtime shell calls exists so far;
// the picture commands add the records, their drawing and their effects.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/handles.h"

struct Game_Picture {
    int32_t number = 0;
    std::string fileName;
};

// The picture image cache: file names and the images loaded for them.
struct PictureImageCacheRecord {
    std::vector<std::string> fileNames;
    std::map<std::string, std::vector<KitHandle>> images;
};

struct PictureReleaseCandidatesRecord {
    std::map<std::string, int32_t> byFile;
    std::map<std::string, int32_t> lastUse;
};

struct PictureListRecord {
    std::vector<Game_Picture> pictures;  // ascending number

    // Destroys every picture; with the release flag the image cache is emptied too.
    void Clear(bool release);
};

extern PictureImageCacheRecord PictureImageCache;
extern PictureReleaseCandidatesRecord PictureReleaseCandidates;
extern std::vector<Game_Picture*> PictureDrawOrder;
extern PictureListRecord Game_PictureList;
// The pictures are drawn in PictureDrawOrder while it is set.
extern uint8_t PictureSortEnabled;
// The picture numbers whose commands the debug log follows.
extern std::set<int32_t> PictureWatchSet;

// Once per frame: delayed commands, moves and effects.
void UpdatePictures();
// Band 0 draws numbers 0 to 99999, band 1 numbers from 100000, band -1
// numbers -99999 to -1 and band -2 numbers below -99999.
void DrawPictureLayer(int32_t band);
// After a graphics reset; mode 1 also rebuilds the pieces and reloads file pictures.
void RestorePictureGraphics(int32_t mode);
// Drops the cached images of the source and reloads the pictures that show it.
void ReloadPicturesOfFile(const std::string& source);
