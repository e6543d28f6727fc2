// Where pictures draw from: the picture image cache shared by every picture
// that shows the same file with the same split, the checks of a file name
// before a show, the private copies that filters work on, and the release of
// cached files that no picture shows any more.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/system/sys.h"
#include "screen/pictures/game_picture.h"

// Pieces of one split: the show command refuses a split of this many or more;
// loads from other places (saves, restores) take such a file whole.
constexpr int64_t kMaxPicturePieces = 10000;

// One file under one requested split. The cache owns the whole image and the
// pieces, except the whole image of a screen capture, which stays SystemState's.
// Entries of one still image under other splits share its whole image: it is
// loaded once and deleted with the last of them. A movie entry owns its movie.
struct PictureCacheEntry {
    std::string fileName;   // as the show command passed it
    std::string path;       // the file it was loaded from; empty for a capture
    int32_t keySplitX = 1;  // the split the entry was asked for
    int32_t keySplitY = 1;
    int32_t splitX = 1;  // the split it was cut with (1 x 1 after a too large one)
    int32_t splitY = 1;
    KitHandle whole = -1;
    std::vector<KitHandle> pieces;  // row by row
    int32_t kindBits = 0;           // 1 movie, 2 looping movie
    int32_t width = 0;
    int32_t height = 0;
    int32_t pieceWidth = 0;
    int32_t pieceHeight = 0;
};

struct PictureImageCacheRecord {
    std::vector<PictureCacheEntry> entries;  // in load order
};

struct PictureReleaseCandidatesRecord {
    std::map<std::string, int32_t> candidates;  // name -> 1
    std::map<std::string, int32_t> droppers;    // name -> number of the picture that dropped it
};

extern PictureImageCacheRecord PictureImageCache;
extern PictureReleaseCandidatesRecord PictureReleaseCandidates;
// Names found once are not tested again.
extern std::set<std::string> PictureFoundNames;

// True when the name may be shown: found now or before, or starting with
// "<". A name found only after its text codes were expanded is replaced by
// the expansion. False after a report (none for "" and "<<ERROR>>").
bool ResolvePictureFileName(std::string& name);
// Loads the source into the cache (or takes it from there) and gives the
// picture its image, pieces, sizes and movie state. False after a report;
// the picture then keeps its previous image fields.
bool LoadPictureSource(Game_Picture& picture, int32_t splitX, int32_t splitY, const std::string& name);
// The same loading of a file for a picture's own use, outside the cache.
bool LoadPictureSourceForBake(Game_Picture& picture, int32_t splitX, int32_t splitY, const std::string& name);
// Mode -1: the name is in use again; 0: a candidate dropped by that picture
// number; other modes: a candidate without a dropper. "" does nothing.
void MarkPictureFileForRelease(int32_t mode, int32_t number, const std::string& name);
// Once per frame: drops the cache entries of candidates no picture shows.
void ReleaseUnusedPictureFiles();
// Drops every cache entry of the name and loads every picture that shows it again.
void ReloadPicturesOfFile(const std::string& name);
// A text picture's text, another picture's file name, or "<<NotFound>>".
std::string GetPictureText(int32_t number);
// Empties the cache and deletes its images.
void ClearPictureImageCache();
// Removes one cache entry with its images.
void RemovePictureCacheEntry(size_t index);
// Cuts the pieces of an image row by row: columns x rows cells of the given size.
void CutPictureImage(KitHandle image, int32_t columns, int32_t rows, int32_t pieceWidth, int32_t pieceHeight,
                     std::vector<KitHandle>* pieces);
// The movie volume of a picture's volume percent under the BGM master volume.
int32_t PictureMovieVolume(int32_t percent);
