#include "state/screen_mask.h"

#include <cerrno>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "data/data_reader.h"
#include "platform/graphics/gfx.h"
#include "platform/system/sys.h"
#include "state/graphic_cache.h"
#include "texts/localized_text.h"

namespace {

void ensureMaskScreen() {
    if (Game_ScreenMask.MaskScreenCreated) return;
    Gfx_CreateMaskScreen();
    Game_ScreenMask.MaskScreenCreated = 1;
    RecordMaskOperation(-1, 0, 0, 0, std::string());
}

// The mask image of a name, loaded at its first use; a failed load is
// reported and stays in the map as -1. A long read stops once SIGTERM,
// SIGINT or SIGHUP has had its grace: the game ends without the mask, and the
// file, which is there, is not reported missing. A mask that is missing or damaged
// is reported then as at any time.
KitHandle maskImage(const std::string& name) {
    auto it = Game_ScreenMask.LoadedMasks.find(name);
    if (it != Game_ScreenMask.LoadedMasks.end()) return it->second;
    KitHandle mask = -1;
    bool stopped = false;
    const bool besideExecutable = name.compare(0, 2, "<<") == 0;
    if (besideExecutable || IsReadableImageName(name)) {
        const std::string path = (besideExecutable ? PathForKind(name, 1) : DataPath) + name;
        CheckPathLength(path);
        errno = 0;
        mask = Gfx_LoadMask(path.c_str());
        stopped = mask == -1 && errno == ECANCELED;
    }
    Game_ScreenMask.LoadedMasks[name] = mask;
    if (mask == -1 && !stopped)
        ReportError(
            true, LocalizedText("■LoadGraphic error:以下のファイルが見つかりません"), name,
            LocalizedText("ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります"));
    return mask;
}

}  // namespace

ScreenMaskRecord::ScreenMaskRecord() {
    Gfx_DeleteMaskScreen();
    Gfx_DeleteAllMasks();
}

void RecordMaskOperation(int32_t kind, int32_t x, int32_t y, int32_t value, const std::string& name) {
    ScreenMaskRecord& mask = Game_ScreenMask;
    if (mask.Recording <= 0) return;
    if (kind == -1) {
        mask.Operations.clear();
        mask.OperationNames.clear();
        mask.Operations.push_back({-9999, -1, value});
        mask.OperationNames.emplace_back();
    } else if (kind == 1) {
        mask.Operations.push_back({x, y, value});
        mask.OperationNames.push_back(name);
    }
}

void FillScreenMask(int32_t value) {
    ensureMaskScreen();
    Gfx_FillMask(value);
    RecordMaskOperation(-1, 0, 0, value, std::string());
}

void DrawMaskImage(int32_t x, int32_t y, int32_t mode, int32_t centred, const std::string& name) {
    ensureMaskScreen();
    const KitHandle mask = maskImage(name);
    int64_t px = int64_t{x} * PixelScale;
    int64_t py = int64_t{y} * PixelScale;
    if (centred == 1) {
        int w = 0, h = 0;
        Gfx_GetMaskSize(mask, &w, &h);
        px -= w / 2;
        py -= h / 2;
    }
    if (px < -9998) px = -9998;
    // Positions beyond 32 bits stamp nowhere visible; they are kept in range.
    if (px > INT32_MAX) px = INT32_MAX;
    if (py > INT32_MAX) py = INT32_MAX;
    if (py < INT32_MIN) py = INT32_MIN;
    if (mode != 0 && mode != 1) return;
    Gfx_DrawMask(static_cast<int>(px), static_cast<int>(py), mask, mode);
    RecordMaskOperation(1, static_cast<int32_t>(px), static_cast<int32_t>(py), mode, name);
}

void ClearScreenMask() {
    for (const auto& [name, handle] : Game_ScreenMask.LoadedMasks)
        Sys_DeleteHandle(handle);
    Game_ScreenMask.LoadedMasks.clear();
    if (!Game_ScreenMask.MaskScreenCreated) return;
    Gfx_FillMask(0);
    RecordMaskOperation(-1, 0, 0, 0, std::string());
}

void SetMaskUse(int32_t mode) {
    if (!Game_ScreenMask.MaskScreenCreated) return;
    if (mode == 0 || mode == -1) Gfx_UseMask(0);
    if (mode == 1) Gfx_UseMask(1);
}

void RebuildScreenMask() {
    ScreenMaskRecord& mask = Game_ScreenMask;
    mask.Recording = 0;
    mask.LoadedMasks.clear();
    Gfx_DeleteMaskScreen();
    Gfx_DeleteAllMasks();
    Gfx_CreateMaskScreen();
    mask.MaskScreenCreated = 1;
    for (size_t i = 0; i < mask.Operations.size(); ++i) {
        const MaskOperation& op = mask.Operations[i];
        if (op.x == -9999 && op.y == -1) {
            Gfx_FillMask(op.value);
        } else {
            Gfx_DrawMask(op.x, op.y, maskImage(mask.OperationNames[i]), op.value);
        }
    }
    mask.Recording = 1;
}
