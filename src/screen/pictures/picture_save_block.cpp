/*
 * Writes the pictures to the save buffer and reads them back. The writer emits every field in one
 * fixed order, and the reader reads the same order, taking each group only when SaveVersion is at
 * least the version that added it; a group that is skipped keeps the picture's existing value. The
 * small templates return pointer arrays that the writer and the reader both walk, so each group's
 * order is defined in one place. On a reload the picture's source is loaded again right after its
 * name and split are read, its filters are reapplied, and a non-zero draw priority turns sorting
 * on. ReadPicturesSave also requires strictly ascending picture numbers and drops erased records.
 */
#include "screen/pictures/picture_save_block.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/save_buffer.h"
#include "base/save_reads.h"
#include "base/size_limits.h"
#include "base/token_conversion.h"
#include "screen/pictures/picture_filters.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_move.h"
#include "screen/pictures/picture_sources.h"
#include "screen/pictures/picture_text.h"
#include "state/system_state.h"

namespace {

// Items that every version has: ten bytes of flags and number, the name's
// count, four placement values, eight move values and six tone values.
constexpr int64_t kMinRecordBytes = 10 + 2 + 16 + 32 + 24;
// A filter entry is its kind and four values, stored with its length.
constexpr int32_t kFilterValues = 5;
// Each entry takes 24 bytes: a 4-byte length and five 4-byte values. readFilters passes this to
// SaveCountFits together with the stored count before it allocates anything.
constexpr int64_t kFilterEntryBytes = 4 + 4 * kFilterValues;

// The stored form of a position, zoom or corner: truncated toward 0.
int32_t truncatedI32(double v) {
    // NaN has no order, so clamp would let it through and the cast to int32_t would be undefined.
    // NaN is stored as 0.
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // Out-of-range values saturate, so 3e9 is stored as 2147483647. The cast then truncates toward
    // zero, so -7.9 is stored as -7.
    return static_cast<int32_t>(std::clamp(v, lo, hi));
}

// The groups of plain 32-bit values, each in its stored order; one list
// serves the writer and the reader alike.
template <class P>
auto effectValues(P& p) {
    // The 18 values are the tone effect (4), the slide (6) and the point zoom (8). They are read
    // only from version 105. The template takes both const and non-const pictures, so the writer
    // gets const int32_t* and the reader gets int32_t*. Reordering this list changes the file
    // format.
    return std::array{&p.toneEffect.target, &p.toneEffect.start,     &p.toneEffect.left,
                      &p.toneEffect.total,  &p.slide.xTarget,        &p.slide.yTarget,
                      &p.slide.xStart,      &p.slide.yStart,         &p.slide.left,
                      &p.slide.total,       &p.pointZoom.xTarget,    &p.pointZoom.xStart,
                      &p.pointZoom.yTarget, &p.pointZoom.yStart,     &p.pointZoom.left,
                      &p.pointZoom.total,   &p.pointZoom.zoomTarget, &p.pointZoom.zoomStart};
}

// Four values, read from version 115.
template <class P>
auto colourCycleValues(P& p) {
    return std::array{&p.colourCycle.colour, &p.colourCycle.period, &p.colourCycle.counter,
                      &p.colourCycle.mode};
}

// Five values, read from version 116.
template <class P>
auto breathingValues(P& p) {
    return std::array{&p.breathing.amplitudeX, &p.breathing.amplitudeY, &p.breathing.counter,
                      &p.breathing.period, &p.breathing.pause};
}

// Six values, read from version 117.
template <class P>
auto patternAnimationValues(P& p) {
    return std::array{&p.patternAnimation.first,       &p.patternAnimation.last,
                      &p.patternAnimation.stepCounter, &p.patternAnimation.stepFrames,
                      &p.patternAnimation.mode,        &p.patternAnimation.current};
}

// The show origin, then the move origin, read from version 115 but placed after the pattern
// animation in the file. Only the event ids and the line are listed, so the map id of an origin is
// not saved.
template <class P>
auto originValues(P& p) {
    return std::array{&p.showOrigin.mapEventId, &p.showOrigin.commonEventId, &p.showOrigin.line,
                      &p.moveOrigin.mapEventId, &p.moveOrigin.commonEventId, &p.moveOrigin.line};
}

// Three values, read from version 118.
template <class P>
auto shapeValues(P& p) {
    return std::array{&p.shapeKind, &p.shapeParameter, &p.shapeFill};
}

// Used for localShift and extraZoom. Here total comes before left, the reverse of
// singleMoveValues.
template <class M>
auto pairMoveValues(M& m) {
    return std::array{&m.xTarget, &m.xStart, &m.yTarget, &m.yStart, &m.total, &m.left};
}

// Used for extraAngle and extraOpacity.
template <class M>
auto singleMoveValues(M& m) {
    return std::array{&m.target, &m.start, &m.total, &m.left};
}

// Read from version 135. Reading these also sets movieReapply.
template <class P>
auto movieValues(P& p) {
    return std::array{&p.moviePosition, &p.moviePlaying, &p.movieLoop, &p.movieVolume, &p.movieSpeed};
}

// Read from version 137, right after the filters.
template <class P>
auto sourceValues(P& p) {
    return std::array{&p.maskFlag, &p.specialSource, &p.cutFlag, &p.cutX, &p.cutWidth, &p.cutY, &p.cutHeight};
}

template <size_t N>
void writeValues(const std::array<const int32_t*, N>& values) {
    for (const int32_t* v : values)
        SaveBuffer.WriteI32(*v);
}

// Stops at the first failed read, so the values after it keep their old contents.
template <size_t N>
bool readValues(const std::array<int32_t*, N>& values) {
    for (int32_t* v : values)
        if (!SaveRead(*v)) return false;
    return true;
}

// The writer truncated the value to an int32_t, so any fraction is already gone. The stored
// integer is only widened back to a double.
bool readTruncated(double& v) {
    int32_t stored;
    if (!SaveRead(stored)) return false;
    v = stored;
    return true;
}

// A picture's existing filters are replaced. Before anything is allocated, the count is checked
// against the bytes still to come. The reserve is capped at kMaxPictureFilters, so a large stored
// count cannot force a large allocation.
bool readFilters(Game_Picture& p) {
    int32_t count;
    if (!SaveRead(count) || !SaveCountFits(count, kFilterEntryBytes)) return false;
    p.filters.clear();
    p.filters.reserve(std::min<size_t>(static_cast<size_t>(count), kMaxPictureFilters));
    for (int32_t i = 0; i < count; ++i) {
        int32_t length;
        if (!SaveRead(length)) return false;
        // An entry length other than 5 counts as damage. The over-read flag is set and reading
        // stops; the entry is not skipped.
        if (length != kFilterValues) {
            SaveBuffer.OverRead = 1;
            return false;
        }
        std::vector<int32_t> entry(kFilterValues);
        for (int32_t& v : entry)
            if (!SaveRead(v)) return false;
        // More filters than a picture keeps were never applied: they are dropped.
        if (p.filters.size() < kMaxPictureFilters) p.filters.push_back(std::move(entry));
    }
    return true;
}

// Gives a loaded picture its source again, as its show did.
void reloadSource(Game_Picture& p) {
    // A text picture needs no file. It is measured again, and its piece sizes take the measured
    // text size; its reveal speed goes back to the system default.
    if (p.textFlag) {
        p.notYetShown = 0;
        p.text.RevealSpeed = SystemState.DefaultRevealSpeed;
        int32_t w = 0, h = 0;
        MeasureTextPicture(p, &w, &h);
        p.pieceWidthTarget = p.pieceWidthStart = w;
        p.pieceHeightTarget = p.pieceHeightStart = h;
        return;
    }
    // With no name there is nothing to load, and notYetShown stays as it is.
    if (p.fileName.empty()) return;
    if (p.primitiveFlag) {
        // Names starting with '<' are drawn shapes, so only the shown state is restored.
        if (p.fileName[0] == '<') {
            p.notYetShown = 0;
            return;
        }
        // A window skin: its split is the window's size, not the skin's cut.
        const int32_t width = p.splitX, height = p.splitY;
        // The skin is loaded with a 3 by 3 split. notYetShown is cleared only if an image came
        // back, and the saved split is put back afterwards.
        LoadPictureSource(p, 3, 3, p.fileName);
        if (p.sourceImage != 0) p.notYetShown = 0;
        p.splitX = width;
        p.splitY = height;
        return;
    }
    // If the load fails, the picture stays not yet shown. Otherwise the piece size is the source
    // size divided by the split, with the split raised to at least 1. For example, a 640-wide
    // source with splitX 4 gives 160.
    LoadPictureSource(p, p.splitX, p.splitY, p.fileName);
    if (p.sourceImage == 0) return;
    p.notYetShown = 0;
    p.pieceWidthStart = p.sourceWidth / std::max(p.splitX, 1);
    p.pieceHeightStart = p.sourceHeight / std::max(p.splitY, 1);
}

}  // namespace

// Must match ReadPictureSave field for field. The writer always writes the newest layout, so every
// group is present.
void WritePictureSave(const Game_Picture& p) {
    SaveBufferRecord& b = SaveBuffer;
    b.WriteI32(p.number);
    b.WriteU8(p.erasing);
    b.WriteU8(p.erased);
    b.WriteI16(p.anchorTarget);
    b.WriteU8(p.textFlag);
    b.WriteU8(p.primitiveFlag);
    // A text picture stores its source text in the name slot. The reader tells the two apart by
    // textFlag.
    b.WriteShortString(p.textFlag ? TextPictureSource(p) : p.fileName);
    // Twelve 32-bit values. The double positions and zooms are truncated by truncatedI32.
    for (int32_t v : {truncatedI32(p.xTarget), truncatedI32(p.yTarget), p.splitX, p.splitY, p.patternTarget,
                      p.opacityTarget, p.blendTarget, p.moveCounter, p.moveTotal, truncatedI32(p.zoomXTarget),
                      truncatedI32(p.zoomYTarget), p.angleTarget})
        b.WriteI32(v);
    for (int32_t v : p.toneTarget)
        b.WriteI32(v);
    for (int32_t v : p.toneStart)
        b.WriteI32(v);
    writeValues(effectValues(p));
    b.WriteU8(p.scrollWithMap);
    b.WriteU8(p.windowTiling);
    b.WriteU8(p.fourCorner);
    for (double v : p.cornerXTarget)
        b.WriteI32(truncatedI32(v));
    for (double v : p.cornerYTarget)
        b.WriteI32(truncatedI32(v));
    writeValues(colourCycleValues(p));
    writeValues(breathingValues(p));
    writeValues(patternAnimationValues(p));
    writeValues(originValues(p));
    writeValues(shapeValues(p));
    writeValues(pairMoveValues(p.localShift));
    writeValues(pairMoveValues(p.extraZoom));
    writeValues(singleMoveValues(p.extraAngle));
    b.WriteI32(p.nearestFilter);
    writeValues(singleMoveValues(p.extraOpacity));
    writeValues(movieValues(p));
    // Each filter is written with the fixed length 5. A shorter entry is padded with 0, and only
    // the first five values of a longer entry are written.
    b.WriteI32(static_cast<int32_t>(p.filters.size()));
    for (const std::vector<int32_t>& entry : p.filters) {
        b.WriteI32(kFilterValues);
        for (int32_t i = 0; i < kFilterValues; ++i)
            b.WriteI32(static_cast<size_t>(i) < entry.size() ? entry[static_cast<size_t>(i)] : 0);
    }
    writeValues(sourceValues(p));
    // The draw priority (read from version 143) and the line thickness (read from version 145)
    // close the record.
    b.WriteI32(p.drawPriority);
    b.WriteI32(p.lineThickness);
}

bool ReadPictureSave(Game_Picture& p, bool reload) {
    // The version is read once. Each test below compares it with the version that added that
    // group.
    const uint16_t v = SaveVersion;
    std::string name;
    if (!SaveReadAll(p.number, p.erasing, p.erased, p.anchorTarget, p.textFlag, p.primitiveFlag) ||
        !SaveBuffer.ReadShortString(&name))
        return false;
    // Text from saves older than version 125 is passed through UpgradeTextTokens.
    if (p.textFlag)
        p.text.SourceText = v < 125 ? UpgradeTextTokens(std::move(name)) : std::move(name);
    else
        p.fileName = std::move(name);
    // The position and split come before the reload because reloadSource needs the split and the
    // name. The integer position is widened into the double targets.
    int32_t x = 0, y = 0;
    if (!SaveReadAll(x, y, p.splitX, p.splitY)) return false;
    p.xTarget = x;
    p.yTarget = y;
    // The source is reloaded here, before the cut handling below, which shrinks the piece sizes
    // that reloadSource sets. It also comes before the filters, which need the loaded image.
    if (reload) reloadSource(p);

    if (!SaveReadAll(p.patternTarget, p.opacityTarget, p.blendTarget, p.moveCounter, p.moveTotal) ||
        !readTruncated(p.zoomXTarget) || !readTruncated(p.zoomYTarget) || !SaveRead(p.angleTarget))
        return false;
    for (int32_t& t : p.toneTarget)
        if (!SaveRead(t)) return false;
    for (int32_t& t : p.toneStart)
        if (!SaveRead(t)) return false;

    if (v >= 105 && !readValues(effectValues(p))) return false;
    if (v >= 107 && !SaveRead(p.scrollWithMap)) return false;
    if (v >= 114) {
        if (!SaveReadAll(p.windowTiling, p.fourCorner)) return false;
        for (double& c : p.cornerXTarget)
            if (!readTruncated(c)) return false;
        for (double& c : p.cornerYTarget)
            if (!readTruncated(c)) return false;
    }
    if (v >= 115 && !readValues(colourCycleValues(p))) return false;
    if (v >= 116 && !readValues(breathingValues(p))) return false;
    if (v >= 117 && !readValues(patternAnimationValues(p))) return false;
    if (v >= 115 && !readValues(originValues(p))) return false;
    if (v >= 118 && !readValues(shapeValues(p))) return false;
    if (v >= 129) {
        if (!readValues(pairMoveValues(p.localShift)) || !readValues(pairMoveValues(p.extraZoom)) ||
            !readValues(singleMoveValues(p.extraAngle)) || !SaveRead(p.nearestFilter) ||
            !readValues(singleMoveValues(p.extraOpacity)))
            return false;
    }
    // movieReapply marks the restored play state as one to apply again.
    if (v >= 135) {
        if (!readValues(movieValues(p))) return false;
        p.movieReapply = 1;
    }
    if (v >= 137) {
        if (!readFilters(p)) return false;
        // Filters are applied only to a loaded source image, so 0 and -1 are skipped. Without
        // reload they are only stored.
        if (reload && p.sourceImage != 0 && p.sourceImage != -1)
            for (const std::vector<int32_t>& entry : p.filters)
                ApplyPictureFilter(p, entry);
        if (!readValues(sourceValues(p))) return false;
    }
    // For saves older than version 137, cutFlag keeps its existing value. When it is set, both
    // piece sizes are limited to the cut size.
    if (p.cutFlag) {
        p.pieceWidthTarget = p.pieceWidthStart = std::min(p.cutWidth, p.pieceWidthTarget);
        p.pieceHeightTarget = p.pieceHeightStart = std::min(p.cutHeight, p.pieceHeightTarget);
    }
    // The start anchor equals the target, so no anchor change is in progress after loading.
    p.anchorStart = p.anchorTarget;
    if (v >= 143) {
        if (!SaveRead(p.drawPriority)) return false;
        // A non-zero priority needs the sorted draw order, so sorting is turned on and a new order
        // is requested.
        if (reload && p.drawPriority != 0) {
            PictureSortEnabled = 1;
            PictureOrderChanged = 1;
        }
    }
    if (v >= 145 && !SaveRead(p.lineThickness)) return false;
    if (p.textFlag) p.text.NearestFilter = p.nearestFilter;

    // Nothing to show, or a screen capture that cannot be made again.
    if ((!p.textFlag && p.fileName.empty()) || p.specialSource >= 1) {
        // When reloading, the picture is erased at once. Otherwise it is only flagged erased, and
        // ReadPicturesSave then drops the record.
        if (reload)
            ErasePictureNow(p);
        else
            p.erased = 1;
    }
    return true;
}

void WritePicturesSave(const PictureListRecord& list) {
    // Pictures past kMaxSavedPictures are not written, so the count always fits the 16-bit field.
    const size_t count = std::min(list.pictures.size(), static_cast<size_t>(kMaxSavedPictures));
    SaveBuffer.WriteI16(static_cast<int16_t>(count));
    for (size_t i = 0; i < count; ++i)
        WritePictureSave(list.pictures[i]);
}

bool ReadPicturesSave(PictureListRecord& list, bool apply) {
    int16_t count;
    if (!SaveRead(count)) return false;
    // Every record takes at least kMinRecordBytes (84), so a count the remaining data cannot hold
    // is rejected before the resize.
    if (!SaveCountFits(count, kMinRecordBytes)) return false;
    list.pictures.clear();
    // The pictures are default-constructed, then each record is read in place into a fresh
    // picture.
    list.pictures.resize(static_cast<size_t>(count));
    bool ok = true;
    size_t read = 0;
    while (ok && read < list.pictures.size()) {
        ok = ReadPictureSave(list.pictures[read], apply);
        // The lookup by number needs the list in ascending number, each once.
        if (ok && read > 0 && list.pictures[read].number <= list.pictures[read - 1].number) {
            SaveBuffer.OverRead = 1;
            ok = false;
        }
        ++read;
    }
    // A damaged record keeps what it read; the records after it were never read.
    list.pictures.resize(read);
    // Erased records are removed after the loop, so the ascending check above still sees them in
    // order.
    std::erase_if(list.pictures, [](const Game_Picture& p) { return p.erased != 0; });
    // Only when applying is the live index rebuilt and a new draw order requested; otherwise only
    // the list's count is updated.
    if (apply) {
        RebuildPictureIndex();
        PictureOrderChanged = 1;
    } else {
        list.count = static_cast<int32_t>(list.pictures.size());
    }
    // False is returned even though the pictures read before the failure are kept in the list.
    return ok;
}
