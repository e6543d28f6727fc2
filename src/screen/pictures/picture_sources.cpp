/*
 * Resolves picture file names, loads their images into a shared cache, and gives each picture the
 * cached whole image and its cut pieces. A name is tried as given, then with its text codes
 * expanded; the two capture names take SystemState's screen images instead of a file. Cache
 * entries are keyed by name and requested split, and entries of one still image share its whole
 * handle, so removal deletes that handle only with its last holder and never for a capture. Names
 * marked for release are dropped once per frame unless a picture still shows them, and a reload
 * drops a file's entries and loads every picture that shows it again.
 */
#include "screen/pictures/picture_sources.h"

#include <algorithm>
#include <cctype>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "base/string_utils.h"
#include "data/data_reader.h"
#include "interpreter/text_codes.h"
#include "platform/files/fil.h"
#include "platform/images/img.h"
#include "platform/images/mov.h"
#include "platform/system/sys.h"
#include "screen/pictures/picture_filters.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_text.h"
#include "state/graphic_cache.h"
#include "state/screen_effects.h"
#include "state/system_state.h"
#include "texts/localized_text.h"
#include "variables/game_variables.h"

namespace {

constexpr const char* kScreenshotName = "<SCREENSHOT>";
constexpr const char* kMapScreenshotName = "<MAP_SCREENSHOT>";

// rfind from position 0 can only match at the start, so this is a prefix test that never scans the
// rest of the text.
bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string pathOf(const std::string& name) {
    // Names beginning "<<" take the folder that PathForKind gives; all others are relative to
    // DataPath.
    if (name.size() >= 2 && startsWith(name, "<<")) return PathForKind(name, 1) + name;
    return DataPath + name;
}

std::string expandCodes(const std::string& text) {
    return ExpandTextCodes(RunningCommandLocation.mapEventId, RunningCommandLocation.commonEventId,
                           CurrentMapId(), false, false, nullptr, nullptr, false, text);
}

// A file that scripts or data name is read only inside the game folder.
bool fileExists(const std::string& name, const std::string& path) {
    if (!IsReadableImageName(name)) return false;
    CheckPathLength(path);
    const KitHandle file = Fil_OpenRead(path.c_str());
    // Only existence matters, so the handle is deleted at once; zero or a negative value means the
    // open failed.
    if (file <= 0) return false;
    Sys_DeleteHandle(file);
    return true;
}

void reportLoad(const std::string& text) {
    ReportError(true, LocalizedText("【ピクチャ表示】ファイル読み込みエラー"), text, ErrorLocationText());
}

void reportMissing(const std::string& name, const std::string& path) {
    // Empty names and "<<ERROR>>" fail silently; a name still beginning "<" after expansion gets
    // its own message, and any other names the path. Both texts are cut to 250 characters.
    if (name.empty() || name == "<<ERROR>>") return;
    if (startsWith(name, "<")) {
        reportLoad(FormatText(
            LocalizedText(
                "\\s[?]や\\cself[?]などの代入特殊文字を使って<～>が付くコマンド指定はできません！ %s"),
            name.substr(0, 250).c_str()));
    } else {
        reportLoad(FormatText(LocalizedText("%s が見つかりません"), path.substr(0, 250).c_str()));
    }
}

// The name as found: itself, or its text-code expansion. False after a report.
bool findFile(std::string& name, std::string& path) {
    path = pathOf(name);
    if (fileExists(name, path)) return true;
    // The name is replaced by its expansion even when that also fails, so the caller always ends
    // up holding the expanded name.
    name = expandCodes(name);
    path = pathOf(name);
    if (fileExists(name, path)) return true;
    reportMissing(name, path);
    return false;
}

// Compares the tail case-insensitively; the suffix must be written in upper case, so "clip.ogv"
// matches ".OGV".
bool endsWithUpper(const std::string& path, const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(path[path.size() - n + i])) != suffix[i]) return false;
    return true;
}

// The whole image of a file, or -1 after a report. Only a movie that this
// build cannot play at all is said to be of such a kind: one of a kind it
// plays (whatever its name) failed as any image may fail, for lack of memory
// among other things.
KitHandle loadWholeImage(const std::string& path) {
    const KitHandle image = Img_LoadFile(path.c_str());
    if (image > 0) return image;
    // A long load stops once SIGTERM, SIGINT or SIGHUP has had its grace: the game
    // ends without it, unreported.
    if (Sys_TerminationDue()) return -1;
    // Only a movie whose name does not end in .OGV and that Mov_IsPlayableFile rejects gets the
    // kind message; every other failure gets the generic text.
    if (IsMovieFile(path) && !endsWithUpper(path, ".OGV") && !Mov_IsPlayableFile(path.c_str())) {
        reportLoad(FormatText(
            LocalizedText("%s は、このビルドでは再生できない種類の動画です（再生できるのはOGVのみです）。"),
            path.substr(0, 250).c_str()));
    } else {
        reportLoad(FormatText(
            LocalizedText("%s を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。"),
            path.substr(0, 250).c_str()));
    }
    return -1;
}

bool isCaptureName(const std::string& name) {
    return name == kScreenshotName || name == kMapScreenshotName;
}

// Fills an entry's size, split and pieces from its whole image.
void cutEntry(PictureCacheEntry& entry, int32_t splitX, int32_t splitY) {
    int32_t w = 0, h = 0;
    // A failed size query counts as 0 x 0, which then gives zero piece sizes.
    if (Img_GetSize(entry.whole, &w, &h) != 0) w = h = 0;
    entry.width = w;
    entry.height = h;
    // A split at or over the piece limit is taken whole without a report, since CutPictureImage
    // would cut nothing for it.
    if (int64_t{splitX} * splitY >= kMaxPicturePieces) splitX = splitY = 1;
    // Checked only for a loaded image; e.g. a 64-pixel-wide image split 100 across is reported and
    // then cut 1 x 1.
    if (entry.whole > 0 && (splitX > w || splitY > h)) {
        reportLoad(FormatText(
            LocalizedText("分割数が画像サイズより大きすぎます！ 横%d分割 縦%d分割  サイズX=%d Y=%d"), splitX,
            splitY, w, h));
        splitX = splitY = 1;
    }
    entry.splitX = splitX;
    entry.splitY = splitY;
    // Integer division drops the remainder: 100 pixels split 3 gives 33-pixel pieces, and the last
    // pixel column falls in no piece.
    entry.pieceWidth = w / std::max(splitX, 1);
    entry.pieceHeight = h / std::max(splitY, 1);
    CutPictureImage(entry.whole, splitX, splitY, entry.pieceWidth, h / std::max(splitY, 1), &entry.pieces);
}

void deleteHandles(std::vector<KitHandle>& handles) {
    for (KitHandle h : handles)
        Sys_DeleteHandle(h);
    handles.clear();
}

// The key under which a name and a cached name count as the same file.
std::string reloadKey(const std::string& name) {
    // Prefixing DataPath, removing the first DataFolderName + "../" and upper-casing let a name
    // written through that folder and one written directly, in any case, meet on one key.
    std::string key = DataPath + name;
    const std::string up = DataFolderName + "../";
    const size_t at = key.find(up);
    if (at != std::string::npos) key.erase(at, up.size());
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

bool ResolvePictureFileName(std::string& name) {
    // Names found before skip the file test, and names beginning "<" pass unchecked here.
    if (PictureFoundNames.count(name) != 0) return true;
    if (startsWith(name, "<")) return true;
    std::string path;
    if (!findFile(name, path)) return false;
    // The expanded name is stored, so a raw name that needed expansion is expanded again on its
    // next call.
    PictureFoundNames.insert(name);
    return true;
}

void CutPictureImage(KitHandle image, int32_t columns, int32_t rows, int32_t pieceWidth, int32_t pieceHeight,
                     std::vector<KitHandle>* pieces) {
    pieces->clear();
    // Over the limit the list stays empty.
    if (int64_t{columns} * rows >= kMaxPicturePieces) return;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            pieces->push_back(
                Img_DeriveImage(c * pieceWidth, r * pieceHeight, pieceWidth, pieceHeight, image));
}

int32_t PictureMovieVolume(int32_t percent) {
    // Outside 0 to 100 the rule's value lies beyond silence or full volume,
    // and a script's huge volumes would overflow the cube: the ends stand for them.
    const int64_t x = std::clamp<int64_t>(100 - int64_t{percent} * SystemState.MasterVolumeBgm / 100, 0, 100);
    return static_cast<int32_t>(10000 - x * x * x / 100);
}

bool LoadPictureSource(Game_Picture& p, int32_t splitX, int32_t splitY, const std::string& name) {
    std::vector<PictureCacheEntry>& entries = PictureImageCache.entries;
    // The key is the requested split, not the split actually cut, so a refused split still has an
    // entry of its own.
    auto found = std::find_if(entries.begin(), entries.end(), [&](const PictureCacheEntry& e) {
        return e.fileName == name && e.keySplitX == splitX && e.keySplitY == splitY;
    });
    if (found == entries.end()) {
        PictureCacheEntry entry;
        entry.fileName = name;
        entry.keySplitX = splitX;
        entry.keySplitY = splitY;
        std::string path;
        if (name == kScreenshotName) {
            // The capture images stay SystemState's; RemovePictureCacheEntry skips deleting them
            // by their names.
            entry.whole = SystemState.ScreenCaptureForPictures.image;
        } else if (name == kMapScreenshotName) {
            // A show before the first drawn frame takes the screen as it is.
            if (SystemState.MapCapture.image <= 0) CaptureScreenForPicture(1);
            entry.whole = SystemState.MapCapture.image;
        } else {
            std::string resolved = name;
            if (!findFile(resolved, path)) return false;
            // A still image is shared by every split of its file; a movie is
            // not, since each picture plays, pauses and seeks its own.
            const auto sameFile =
                std::find_if(entries.begin(), entries.end(), [&](const PictureCacheEntry& e) {
                    // Bit 1 marks a movie entry, so a movie's whole handle is never reused by
                    // another entry.
                    return e.path == path && e.whole > 0 && (e.kindBits & 1) == 0;
                });
            const bool share = sameFile != entries.end() && !IsMovieFile(path);
            entry.whole = share ? sameFile->whole : loadWholeImage(path);
            if (entry.whole <= 0) return false;
            entry.path = path;
        }
        p.movieFlag = IsMovieFile(path) ? 1 : 0;
        // A handle that Mov_Play accepts counts as a movie: it is rewound, played from the start
        // at the volume of 100 percent, and marked; a path containing "_loop." or "_LOOP." also
        // marks it looping.
        if (Mov_Play(entry.whole) != -1) {
            Mov_Seek(entry.whole, 0);
            Mov_Play(entry.whole);
            Mov_SetVolume(entry.whole, PictureMovieVolume(100));
            entry.kindBits = 1;
            if (path.find("_loop.") != std::string::npos || path.find("_LOOP.") != std::string::npos)
                entry.kindBits |= 2;
            p.moviePosition = 0;
            p.moviePlaying = 1;
            p.movieVolume = 100;
            p.movieSpeed = 100;
        }
        cutEntry(entry, splitX, splitY);
        // push_back may reallocate, so the iterator is taken afresh as the new last entry.
        entries.push_back(std::move(entry));
        found = entries.end() - 1;
    }
    const PictureCacheEntry& e = *found;
    p.sourceImage = e.whole;
    // The old pieces move to previousPieces and the old target piece size becomes the start, so
    // the picture holds both its previous and its new size.
    p.previousPieces = p.pieces;
    p.pieces = e.pieces;
    p.pieceWidthStart = p.pieceWidthTarget;
    p.pieceHeightStart = p.pieceHeightTarget;
    p.pieceWidthTarget = e.pieceWidth;
    p.pieceHeightTarget = e.pieceHeight;
    p.sourceWidth = e.width;
    p.sourceHeight = e.height;
    // The movie flags come from the entry, replacing the value set during a fresh load, so cache
    // hits and new loads set them alike.
    p.movieFlag = e.kindBits & 1;
    p.movieLoop = (e.kindBits & 2) ? 1 : 0;
    // shapeKind -1 marks the picture as drawn from an image rather than a shape.
    p.shapeKind = -1;
    p.shapeFill = 1;
    p.splitX = e.splitX;
    p.splitY = e.splitY;
    return true;
}

bool LoadPictureSourceForBake(Game_Picture& p, int32_t splitX, int32_t splitY, const std::string& name) {
    std::string resolved = name;
    std::string path;
    if (!findFile(resolved, path)) return false;
    PictureCacheEntry entry;
    // The picture alone owns this whole image and its pieces: the cache never refers to them and
    // no movie playback is started here.
    entry.whole = loadWholeImage(path);
    if (entry.whole <= 0) return false;
    cutEntry(entry, splitX, splitY);
    p.sourceImage = entry.whole;
    p.previousPieces = p.pieces;
    p.pieces = std::move(entry.pieces);
    p.pieceWidthStart = p.pieceWidthTarget;
    p.pieceHeightStart = p.pieceHeightTarget;
    p.pieceWidthTarget = entry.pieceWidth;
    p.pieceHeightTarget = entry.pieceHeight;
    p.sourceWidth = entry.width;
    p.sourceHeight = entry.height;
    p.movieFlag = IsMovieFile(path) ? 1 : 0;
    p.shapeKind = -1;
    p.shapeFill = 1;
    p.splitX = entry.splitX;
    p.splitY = entry.splitY;
    return true;
}

void MarkPictureFileForRelease(int32_t mode, int32_t number, const std::string& name) {
    if (name.empty()) return;
    PictureReleaseCandidatesRecord& c = PictureReleaseCandidates;
    // Mode -1 takes the name off the candidates but leaves any dropper record, which the next
    // release pass clears.
    if (mode == -1) {
        c.candidates.erase(name);
        return;
    }
    c.candidates[name] = 1;
    if (mode == 0) c.droppers[name] = number;
}

void RemovePictureCacheEntry(size_t index) {
    std::vector<PictureCacheEntry>& entries = PictureImageCache.entries;
    if (index >= entries.size()) return;
    PictureCacheEntry& e = entries[index];
    deleteHandles(e.pieces);
    // The count includes this entry itself, so more than one means another entry still holds the
    // whole handle.
    const bool shared = std::count_if(entries.begin(), entries.end(), [&](const PictureCacheEntry& other) {
                            return other.whole == e.whole;
                        }) > 1;
    if (!isCaptureName(e.fileName) && !shared) Sys_DeleteHandle(e.whole);
    entries.erase(entries.begin() + static_cast<ptrdiff_t>(index));
}

void ClearPictureImageCache() {
    // Removing from the back avoids shifting, and the last holder of a shared whole image is the
    // one that deletes it.
    while (!PictureImageCache.entries.empty())
        RemovePictureCacheEntry(PictureImageCache.entries.size() - 1);
}

void ReleaseUnusedPictureFiles() {
    PictureReleaseCandidatesRecord& c = PictureReleaseCandidates;
    if (c.candidates.empty() && c.droppers.empty()) return;
    for (const auto& [name, unused] : c.candidates) {
        (void)unused;
        const auto dropper = c.droppers.find(name);
        const bool inUse = std::any_of(
            Game_PictureList.pictures.begin(), Game_PictureList.pictures.end(), [&](const Game_Picture& p) {
                if (p.fileName != name) return false;
                // A picture showing the name keeps it, unless it is the erased picture whose
                // number was recorded as the dropper.
                return !(p.erased && dropper != c.droppers.end() && p.number == dropper->second);
            });
        if (inUse) continue;
        std::vector<PictureCacheEntry>& entries = PictureImageCache.entries;
        // Counting down keeps the remaining indices valid while entries are erased.
        for (size_t i = entries.size(); i-- > 0;)
            if (entries[i].fileName == name) RemovePictureCacheEntry(i);
    }
    // Each candidate is settled in one pass: released, or, while in use, forgotten until it is
    // marked again.
    c.candidates.clear();
    c.droppers.clear();
}

void ReloadPicturesOfFile(const std::string& name) {
    const std::string key = reloadKey(name);
    std::vector<PictureCacheEntry>& entries = PictureImageCache.entries;
    for (size_t i = entries.size(); i-- > 0;)
        if (reloadKey(entries[i].fileName) == key) RemovePictureCacheEntry(i);
    for (Game_Picture& p : Game_PictureList.pictures) {
        if (p.fileName.empty() || reloadKey(p.fileName) != key) continue;
        // A baked picture owns its pieces and baked image, so both are deleted before the picture
        // loads again from the cache.
        const bool baked = p.bakedImage != -1;
        if (baked) {
            deleteHandles(p.pieces);
            Sys_DeleteHandle(p.bakedImage);
            p.bakedImage = -1;
        }
        if (p.primitiveFlag) {
            // A primitive picture's split fields are kept as they were: its source is cut 3 x 3,
            // and the fields are restored after the load overwrote them.
            const int32_t w = p.splitX, h = p.splitY;
            LoadPictureSource(p, 3, 3, p.fileName);
            p.splitX = w;
            p.splitY = h;
        } else {
            LoadPictureSource(p, p.splitX, p.splitY, p.fileName);
        }
        // Filters are replayed only for a baked image picture, never for a shape or text picture.
        if (baked && p.shapeKind < 0 && !p.textFlag) ReplayPictureFilters(p);
    }
}

std::string GetPictureText(int32_t number) {
    const Game_Picture* p = FindPicture(number);
    if (!p) return "<<NotFound>>";
    // A picture without a file gives its empty fileName, not "<<NotFound>>".
    return p->textFlag ? TextPictureSource(*p) : p->fileName;
}
