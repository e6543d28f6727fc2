/*
 * Keeps a table of platform font handles, filled as they are needed, indexed by face slot, outline
 * width, kind and pixel size, and picks the face names the handles are made from. GetFontHandle
 * makes a missing entry, and FontHandleAt reads it back. ClearFontTable deletes every platform
 * font and resets all lists. SetFontFace and SelectDefaultFonts call it after changing faces, so
 * no handle made with an old face stays in the table. SelectDefaultFonts also sets DefaultFace,
 * the char sets, and the configured types and kind.
 */
#include "screen/font_table.h"

#include <algorithm>

#include "base/error_report.h"
#include "base/size_limits.h"
#include "data/game_basic_data.h"
#include "platform/graphics/fnt.h"
#include "state/system_state.h"

namespace {

constexpr int32_t kMaxCreationsBeforeClear = 100;
constexpr int32_t kUtf8CharSet = 7;

// The indexes are not checked here; callers clamp them first, and faceIndex limits faces to 0..3,
// so slot 4 of Handles is touched only by the fill loops.
std::vector<KitHandle>& handleList(int32_t face, int32_t outlineWidth, int32_t kind) {
    return FontTable
        .Handles[static_cast<size_t>(face)][static_cast<size_t>(outlineWidth)][static_cast<size_t>(kind)];
}

int32_t faceIndex(int32_t face) {
    return std::clamp(face, 0, 3);
}

int32_t outlineIndex(int32_t outlineWidth) {
    return std::clamp(outlineWidth, 0, kFontOutlineWidths - 1);
}

int32_t sizeIndex(int32_t pixelSize) {
    return std::clamp(pixelSize, 1, kMaxFontPixelSize);
}

struct FaceChoice {
    std::vector<const char*> tried;
    const char* fallback;  // null: the default face stays as it is
};

// Classes 1 and below (negatives included) and 2 to 7 list faces to try in order plus a fallback;
// any other class has no fallback, which leaves DefaultFace as it was.
FaceChoice facesOfCodePageClass(int32_t codePageClass) {
    if (codePageClass <= 1) return {{"Yu Gothic UI", "Meiryo"}, "MS Gothic"};
    switch (codePageClass) {
        case 2:
            return {{"Malgun Gothic", "Batang", "Gulim"}, "Malgun Gothic"};
        case 3:
            return {{"Microsoft JhengHei", "微軟正黑體", "PMingLiu", "新細明體"}, "Microsoft JhengHei"};
        case 4:
            return {{"Microsoft YaHei", "黑体", "SimHei", "KaiTi", "楷体", "SimSun", "宋体", "SimSun-ExtB",
                     "中易宋体"},
                    "Microsoft YaHei"};
        case 5:
            return {{"Tahoma", "Segoe UI", "Times New Roman", "MS Serif", "System"}, "Arial"};
        case 6:
        case 7:
            return {{"Segoe UI", "Times New Roman", "MS Serif"}, "Arial"};
        default:
            return {{}, nullptr};
    }
}

}  // namespace

FontTableRecord::FontTableRecord() {
    for (auto& outlines : Handles)
        for (auto& kinds : outlines)
            for (std::vector<KitHandle>& list : kinds)
                list.assign(kFontHandleListStart, 0);
}

// Modes 0 and 1 name the kind directly; any other mode follows ConfiguredKind, where every nonzero
// value counts as 1.
int32_t FontKindOfMode(int32_t mode) {
    if (mode == 0 || mode == 1) return mode;
    return FontTable.ConfiguredKind == 0 ? 0 : 1;
}

KitHandle FontHandleAt(int32_t face, int32_t outlineWidth, int32_t kind, int32_t pixelSize) {
    const std::vector<KitHandle>& list =
        handleList(faceIndex(face), outlineIndex(outlineWidth), kind == 0 ? 0 : 1);
    const size_t size = static_cast<size_t>(sizeIndex(pixelSize));
    // A size past the list's current length was never made, so 0 is returned without growing the
    // list.
    return size < list.size() ? list[size] : 0;
}

void GetFontHandle(int32_t face, int32_t pixelSize, int32_t thickness, int32_t outlineWidth, int32_t mode) {
    Fnt_SetCacheOption();
    int32_t plainType = FontTable.ConfiguredPlainType;
    int32_t outlinedType = FontTable.ConfiguredOutlineType;
    if (mode == 0) {
        plainType = 0;
        outlinedType = 1;
    } else if (mode == 1) {
        plainType = 34;
        outlinedType = 35;
    }
    const int32_t kind = FontKindOfMode(mode);
    // Once 101 handles have been made, the next call clears the table first, whether or not it
    // needs a new handle.
    if (FontTable.CreatedCount > kMaxCreationsBeforeClear) ClearFontTable();
    face = faceIndex(face);
    outlineWidth = outlineIndex(outlineWidth);
    const int32_t size = sizeIndex(pixelSize);
    // slot() is called again after creating, because ClearFontTable reassigns each list to
    // kFontHandleListStart entries, which can drop the entry an earlier reference pointed to; each
    // call grows the list to size + 1 again.
    auto slot = [&]() -> KitHandle& {
        std::vector<KitHandle>& list = handleList(face, outlineWidth, kind);
        if (list.size() < static_cast<size_t>(size) + 1) list.resize(static_cast<size_t>(size) + 1, 0);
        return list[static_cast<size_t>(size)];
    };
    if (slot() != 0) return;
    // Outline widths of 1 and above use the outlined type.
    const int32_t type = outlineWidth >= 1 ? outlinedType : plainType;
    auto create = [&]() {
        return Fnt_CreateHandle(FontTable.FaceNames[static_cast<size_t>(face)].c_str(), size, thickness, type,
                                FontTable.CharSets[static_cast<size_t>(face)], outlineWidth);
    };
    KitHandle handle = create();
    if (handle < 1) {
        // The platform may have run out of handles: start the table afresh.
        ClearFontTable();
        handle = create();
    }
    // If even a fresh table fails, the face is reported and replaced by DefaultFace in FaceNames
    // for all later calls, then tried once more; that result is stored as it comes.
    if (handle < 1) {
        ReportError(true, FontTable.FaceNames[static_cast<size_t>(face)], "This font was not generable.", "");
        FontTable.FaceNames[static_cast<size_t>(face)] = FontTable.DefaultFace;
        handle = create();
    }
    slot() = handle;
    FontTable.CreatedCount += 1;
}

void ClearFontTable() {
    Fnt_InitAll();
    FontTable.CreatedCount = 0;
    for (auto& outlines : FontTable.Handles)
        for (auto& kinds : outlines)
            for (std::vector<KitHandle>& list : kinds)
                list.assign(kFontHandleListStart, 0);
}

bool SetFontFace(int32_t slot, const std::string& name) {
    if (slot < 0 || slot >= kFontFaceSlots) return false;
    SystemStateRecord& ss = SystemState;
    const size_t at = static_cast<size_t>(slot);
    if (ss.RequestedFaces.size() <= at) ss.RequestedFaces.resize(at + 1);
    if (ss.FaceStatus.size() <= at) ss.FaceStatus.resize(at + 1, 0);
    ss.RequestedFaces[at] = name;
    // FaceStatus becomes 1 for a face the platform has and -1 for one it lacks; a missing face in
    // slots 0..3 falls back to the basic data's face, or to DefaultFace when that is empty.
    if (!name.empty() && Fnt_FaceExists(name.c_str(), kUtf8CharSet)) {
        ss.FaceStatus[at] = 1;
        if (slot < 4)
            FontTable.FaceNames[at] = name;
        else
            ss.CurrentDefaultFace = name;
    } else {
        ss.FaceStatus[at] = -1;
        if (slot < 4) {
            const std::string basic = LoadedBasicData.FontFaces[at];
            FontTable.FaceNames[at] = basic.empty() ? FontTable.DefaultFace : basic;
        } else {
            ss.CurrentDefaultFace = FontTable.DefaultFace;
        }
    }
    // An empty name takes the fallback path but is marked 0 rather than -1.
    if (name.empty()) ss.FaceStatus[at] = 0;
    // Every change clears the table, so the next text is made with the new face.
    ClearFontTable();
    return true;
}

void SelectDefaultFonts() {
    for (size_t i = 0; i < FontTable.FaceNames.size(); ++i)
        FontTable.FaceNames[i] = LoadedBasicData.FontFaces[i];
    Fnt_SetDefaultSize(10);
    Fnt_SetDefaultThickness(5);
    // The setting is read as a signed byte and reduced mod 100, so 203 becomes -53 and uses the
    // class-1-and-below list.
    const int32_t codePageClass = static_cast<int8_t>(LoadedBasicData.CodePageSetting.Get()) % 100;
    const FaceChoice choice = facesOfCodePageClass(codePageClass);
    if (choice.fallback) {
        FontTable.DefaultFace = choice.fallback;
        // The first listed face the platform has wins; if none exists, the fallback stays.
        for (const char* face : choice.tried)
            if (Fnt_FaceExists(face, -1)) {
                FontTable.DefaultFace = face;
                break;
            }
    }
    SystemState.CurrentDefaultFace = FontTable.DefaultFace;
    Fnt_SetDefaultFace(FontTable.DefaultFace.c_str(), kUtf8CharSet);
    // Slots that the basic data leaves empty take the default face.
    for (std::string& face : FontTable.FaceNames)
        if (face.empty()) face = FontTable.DefaultFace;
    FontTable.CharSets.fill(kUtf8CharSet);
    ClearFontTable();
    TextScalePercent = 100;
    // Font mode 0 makes anti-aliased the configured kind with types 34/35, and mode 1 makes it
    // plain with types 0/1. Mode 2 keeps the kind, uses types 0/1 and sets TextScalePercent to
    // 200. Other modes keep the earlier values.
    switch (LoadedBasicData.FontModeSetting.Get()) {
        case 0:
            FontTable.ConfiguredPlainType = 34;
            FontTable.ConfiguredOutlineType = 35;
            FontTable.ConfiguredKind = 1;
            break;
        case 1:
            FontTable.ConfiguredKind = 0;
            FontTable.ConfiguredPlainType = 0;
            FontTable.ConfiguredOutlineType = 1;
            break;
        case 2:
            TextScalePercent = 200;
            FontTable.ConfiguredPlainType = 0;
            FontTable.ConfiguredOutlineType = 1;
            break;
        default:
            break;
    }
}
