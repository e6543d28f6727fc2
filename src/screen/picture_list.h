// The numbered pictures. Only what the runtime shell calls exists so far;
// the picture commands add the records, their drawing and their effects.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/handles.h"

struct Game_Picture {
    int32_t number = 0;
    std::string fileName;
    uint8_t textFlag = 0;          // 1 for a text picture
    int32_t lastDrawOpacity = -1;  // the opacity it was last drawn with; -1 before its first drawing
    std::string text;              // a text picture's prepared text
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

// Once per frame: delayed commands, moves and effects.
void UpdatePictures();
// Band 0 draws numbers 0 to 99999, band 1 numbers from 100000, band -1
// numbers -99999 to -1 and band -2 numbers below -99999.
void DrawPictureLayer(int32_t band);
// After a graphics reset; mode 1 also rebuilds the pieces and reloads file pictures.
void RestorePictureGraphics(int32_t mode);
// Item 8: 1 when the mouse cursor lies on the picture, else 0. The picture
// geometry arrives with the picture commands; until then no picture is
// under the cursor.
int32_t GetPictureInfo(const Game_Picture& picture, int32_t item);
// The text of picture `number` when it shows a text, else its file name;
// "<<NotFound>>" when no picture has that number.
std::string GetPictureText(int32_t number);
// Drops the cached images of the source and reloads the pictures that show it.
void ReloadPicturesOfFile(const std::string& source);
