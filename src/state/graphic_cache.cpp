#include "state/graphic_cache.h"

#include <cerrno>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "data/data_reader.h"
#include "platform/files/fil.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "texts/localized_text.h"

namespace {

const char* const kNotFound = "■LoadGraphic error:以下のファイルが見つかりません";
const char* const kReadErrorGoOn =
    "ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります";

// A drive path names a file outside the game on the original system; here it
// is refused with the other names that would lead out of the game folder.
bool isDrivePath(const std::string& name) {
    return name.size() >= 3 && name[1] == ':' && name[2] == '\\';
}

// Missing for a file that does not open and for a name that may not be read;
// TooLarge, with nothing read, for one past the ceiling of an image file or
// what the budget of images held has left, or that memory cannot hold: that
// file opens, so it is one that did not become an image. The bytes count in
// the budget while they are held.
WholeFileRead readFile(const std::string& name, ImageFileBytes* bytes) {
    if (!IsReadableImageName(name)) return WholeFileRead::Missing;
    const std::string path = DataPath + name;
    CheckPathLength(path);
    return Img_ReadFile(path.c_str(), bytes);
}

// The image of bytes that were read, or -1. Bytes of a movie are scanned at
// length, and the scan stops once SIGTERM, SIGINT or SIGHUP has had its grace: then
// stopped is set, and the game ends without the image, unreported.
KitHandle imageOf(WholeFileRead read, const ImageFileBytes& bytes, bool* stopped = nullptr) {
    if (read != WholeFileRead::Read) return -1;
    errno = 0;
    const KitHandle image = Img_LoadFromMemory(bytes.data(), bytes.size());
    if (stopped) *stopped = image == -1 && errno == ECANCELED;
    return image;
}

void cutPieces(KitHandle whole, int32_t across, int32_t down, std::vector<KitHandle>* out) {
    if (across <= 0 || down <= 0) return;
    int w = 0, h = 0;
    Img_GetSize(whole, &w, &h);
    const int pieceW = w / across;
    const int pieceH = h / down;
    // More pieces than the image has rows or columns would all be empty:
    // none are cut, so a division count never decides more handles than
    // the image has pixels.
    if (pieceW < 1 || pieceH < 1) return;
    for (int32_t i = 0; i < down; ++i)
        for (int32_t j = 0; j < across; ++j)
            out->push_back(Img_DeriveImage(j * pieceW, i * pieceH, pieceW, pieceH, whole));
}

void reportOnce(const std::string& name, const std::string& line1, const std::string& line2,
                const std::string& line3) {
    if (!GraphicCache.failedFiles.insert(name).second) return;
    ReportError(true, line1, line2, line3);
}

}  // namespace

bool LoadGraphic(int32_t across, int32_t down, int32_t mode, const std::string& name) {
    GraphicCacheRecord& cache = GraphicCache;
    if (cache.entryOfFile.count(name)) return true;
    if (name.empty()) return false;
    ImageFileBytes bytes;
    const WholeFileRead read = readFile(name, &bytes);
    if (read == WholeFileRead::Missing) {
        reportOnce(name, LocalizedText(kNotFound),
                   FormatText(LocalizedText("■エラー:「%s」が見つかりません\n"), name.c_str()),
                   LocalizedText(kReadErrorGoOn));
        return false;
    }
    bool stopped = false;
    const KitHandle whole = imageOf(read, bytes, &stopped);
    if (stopped) return false;
    if (whole == -1) {
        if (IsMovieFile(name))
            reportOnce(name, LocalizedText("■LoadGraphic error:動画ファイルは読み込めません"), name, "");
        else
            reportOnce(
                name, LocalizedText("【アクセスエラー】ファイルにアクセスできませんでした。 "),
                LocalizedText(
                    "WindowsVistaの場合「管理者として実行」でゲームを起動することで問題が解消されます。"),
                "");
        return false;
    }
    int w = 0, h = 0;
    Img_GetSize(whole, &w, &h);
    if (mode == 1) {
        // Callers pass positive piece sizes; any other size cuts no pieces.
        across = across > 0 ? w / across : 0;
        down = down > 0 ? h / down : 0;
    }
    cache.entryOfFile[name] = static_cast<int32_t>(cache.handles.size());
    cache.splitX.push_back(across);
    cache.splitY.push_back(down);
    cache.handles.push_back({whole});
    cutPieces(whole, across, down, &cache.handles.back());
    return true;
}

KitHandle LoadDividedGraphic(int32_t across, int32_t down, std::vector<KitHandle>* pieces, bool quiet,
                             const std::string& name) {
    if (name.empty()) return -1;
    const std::string path = DataPath + name;
    ImageFileBytes bytes;
    const WholeFileRead read = readFile(name, &bytes);
    if (read == WholeFileRead::Missing) {
        if (!quiet)
            ReportError(true,
                        FormatText(LocalizedText("■ファイル %s (分割 %d,%d)が見つかりません\n"), path.c_str(),
                                   across, down),
                        LocalizedText("ファイル読み込みエラー"), "");
        return -1;
    }
    bool stopped = false;
    const KitHandle whole = imageOf(read, bytes, &stopped);
    if (stopped) return -1;
    if (whole == -1) {
        ReportError(
            true,
            FormatText(LocalizedText("【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。"), name.c_str()),
            "", "");
        return -1;
    }
    if (pieces && (across > 1 || down > 1)) {
        pieces->clear();
        pieces->push_back(whole);
        cutPieces(whole, across, down, pieces);
    }
    return whole;
}

bool ReLoadGraphic(int32_t mode) {
    GraphicCacheRecord& cache = GraphicCache;
    for (const auto& [name, entry] : cache.entryOfFile) {
        std::vector<KitHandle>& list = cache.handles[static_cast<size_t>(entry)];
        ImageFileBytes bytes;
        const WholeFileRead read = readFile(name, &bytes);
        if (read == WholeFileRead::Missing) {
            ReportError(true,
                        FormatText(LocalizedText("■ReLoadGraphic error:ファイル %s が見つかりません\n%s"),
                                   name.c_str(), (DataPath + name).c_str()),
                        LocalizedText("ファイル読み込みエラー"), "");
            return false;
        }
        if (mode == 1) {
            for (KitHandle h : list)
                Sys_DeleteHandle(h);
            list.clear();
            const KitHandle whole = imageOf(read, bytes);
            list.push_back(whole);
            cutPieces(whole, cache.splitX[static_cast<size_t>(entry)],
                      cache.splitY[static_cast<size_t>(entry)], &list);
        } else if (!list.empty() && read == WholeFileRead::Read) {
            // A file that opens but does not become an image again leaves the
            // entry as it was and the reload goes on.
            Img_ReloadFromMemory(bytes.data(), bytes.size(), list.front());
        }
    }
    return true;
}

void ReleaseGraphicCache() {
    for (const auto& entry : GraphicCache.handles)
        for (KitHandle h : entry)
            Sys_DeleteHandle(h);
    GraphicCache = GraphicCacheRecord{};
}

bool IsReadableImageName(const std::string& name) {
    return !isDrivePath(name) && IsSafeDataName(name);
}

int32_t FindGraphic(const std::string& name) {
    auto it = GraphicCache.entryOfFile.find(name);
    return it == GraphicCache.entryOfFile.end() ? -1 : it->second;
}

KitHandle GraphicHandle(int32_t entry, int32_t position) {
    if (entry < 0 || static_cast<size_t>(entry) >= GraphicCache.handles.size()) return -1;
    const std::vector<KitHandle>& list = GraphicCache.handles[static_cast<size_t>(entry)];
    if (position < 0 || static_cast<size_t>(position) >= list.size()) return -1;
    return list[static_cast<size_t>(position)];
}

int32_t GraphicHandleCount(int32_t entry) {
    if (entry < 0 || static_cast<size_t>(entry) >= GraphicCache.handles.size()) return 0;
    return static_cast<int32_t>(GraphicCache.handles[static_cast<size_t>(entry)].size());
}
