/*
 * Maps script-numbered system variables and system strings onto engine state. ReadSystemVariable
 * looks the number up in kFieldRows first and reads that field from the record recordOf picks: the
 * store's linked SystemState, or the live one for rows marked Live. Numbers with no row go to
 * readComputed. WriteSystemVariable handles rows three ways: a read-only row drops the write, a
 * plain row clamps the value and stores it, and an Effects row goes to writeWithEffects, as does
 * any number without a row. A store with no linked record reads 0 and ignores writes. The string
 * functions ignore the store and use the live state and globals directly.
 */
#include "shell/system_variables.h"

#include <algorithm>
#include <ctime>

#include "base/error_location.h"
#include "base/error_report.h"
#include "base/game_random.h"
#include "base/paths.h"
#include "data/game_basic_data.h"
#include "download/game_download.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/parallax_fog.h"
#include "platform/graphics/gfx.h"
#include "platform/input/inp.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "screen/font_table.h"
#include "shell/engine_globals.h"
#include "shell/game_ini.h"
#include "shell/graphics_restore.h"
#include "shell/input_state.h"
#include "shell/key_config.h"
#include "shell/window_state.h"
#include "sound/sound_manager.h"
#include "state/frame_skip.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "variables/game_variables.h"

namespace {

// Inclusive bounds. The result is only meaningful when low <= high.
int32_t clamp(int32_t v, int32_t low, int32_t high) {
    return v < low ? low : (v > high ? high : v);
}

// Saturates rather than wraps. For example, 3,000,000,000 becomes INT32_MAX and -3,000,000,000
// becomes INT32_MIN.
int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A PixelScale of zero or below counts as 1, so the divisions by it below never divide by zero.
int32_t pixelScale() {
    return PixelScale > 0 ? PixelScale : 1;
}

// The calendar time for 77-82, or for 76 without the offset and in local time.
std::tm clockTime(bool withOffset, bool utc) {
    // The offset is added before conversion, so it carries into the minute, hour, day and month
    // fields.
    std::time_t now = std::time(nullptr);
    if (withOffset) now += SystemClockOffsetSeconds;
    std::tm parts{};
    if (utc)
        gmtime_r(&now, &parts);
    else
        localtime_r(&now, &parts);
    return parts;
}

// UTC is used only when SystemClockMode is exactly 1. std::tm counts years from 1900 and months
// from 0, which is why 1900 and 1 are added. Index 82, and any index not listed, returns seconds.
int32_t clockField(int32_t index) {
    const std::tm t = clockTime(true, SystemClockMode == 1);
    switch (index) {
        case 77:
            return t.tm_year + 1900;
        case 78:
            return t.tm_mon + 1;
        case 79:
            return t.tm_mday;
        case 80:
            return t.tm_hour;
        case 81:
            return t.tm_min;
        default:
            return t.tm_sec;
    }
}

// Map scroll in pixels, wrapped into the map as the camera shows it.
int32_t readScroll(int32_t scroll, int32_t size, double visibleTiles) {
    // Scroll is stored at four times the pixel value. The bound is the farthest pixel at which the
    // visible width still fits inside the map; anything past it is shown as a negative position
    // instead. Example: 20 tiles of 16 pixels with 10 visible gives span 320 and bound 160. A
    // stored 800 becomes p 200; since 200 > 160, it becomes 200 - 320 = -120. An empty map (span
    // 0) returns the unwrapped pixel value.
    const int64_t p = scroll / 4;
    const int64_t span = int64_t{size} * TileSize;
    if (span <= 0) return static_cast<int32_t>(p);
    int64_t r = p % span;
    const double bound = (size - visibleTiles) * TileSize;
    while (static_cast<double>(r) > bound)
        r -= span;
    return clampToInt32(r);
}

// The inverse of readScroll: the pixel value is clamped and then stored times 4. A looping map
// accepts 1-10t through (w-10)t. A non-looping map accepts 0 through (w-20)t, and a map narrower
// than 20 tiles pins the value at 0. Example: w 30 and t 16 give a bound of 160, so writing 500
// stores 640.
void writeScrollX(int32_t value) {
    const int64_t t = TileSize;
    const int64_t w = CurrentMap.Width();
    int64_t v;
    if (CurrentMap.LoopX) {
        v = std::min(std::max<int64_t>(value, 1 - 10 * t), (w - 10) * t);
    } else {
        const int64_t bound = (w - 20) * t;
        v = bound < 0 ? 0 : std::min(std::max<int64_t>(value, 0), bound);
    }
    CurrentMap.ScrollX = clampToInt32(v * 4);
}

// The vertical counterpart uses half-tile bounds of 7.5 tiles. Without looping, the range is 0
// through (h-15)t+1. Example: h 10 and t 16 give -79, so the value is forced to 0.
void writeScrollY(int32_t value) {
    const int64_t t = TileSize;
    const int64_t h = CurrentMap.Height();
    int64_t v;
    if (CurrentMap.LoopY) {
        const int64_t low = -static_cast<int64_t>(7.5 * static_cast<double>(t)) - 1;
        const int64_t high =
            static_cast<int64_t>((static_cast<double>(h) - 7.5) * static_cast<double>(t) + 1.0);
        v = std::min(std::max<int64_t>(value, low), high);
    } else {
        const int64_t bound = (h - 15) * t + 1;
        v = bound < 0 ? 0 : std::min(std::max<int64_t>(value, 0), bound);
    }
    CurrentMap.ScrollY = clampToInt32(v * 4);
}

// The largest client size of a full-screen window, for the window scale limits.
void fullScreenClientSize(int64_t& width, int64_t& height) {
    // If the work area cannot be read or is empty, INT32_MAX is used, so limitScale then places no
    // cap.
    MonitorRect area;
    if (Win_GetMonitorWorkArea(Win_GetSelectedMonitor(), &area) && area.right > area.left &&
        area.bottom > area.top) {
        width = area.right - area.left;
        height = area.bottom - area.top;
    } else {
        width = height = INT32_MAX;
    }
}

// v is a scale in units of 1/unit. It is lowered so that the screen times the scale fits the work
// area, rounding down. Example: a 1920-pixel width with a 640-pixel screen and unit 1000 caps v at
// 3000, which is 3.0x.
int64_t limitScale(int64_t v, int64_t unit) {
    int64_t cx = 0, cy = 0;
    fullScreenClientSize(cx, cy);
    if (ScreenWidth > 0) v = std::min(v, cx * unit / ScreenWidth);
    if (ScreenHeight > 0) v = std::min(v, cy * unit / ScreenHeight);
    return v;
}

void restoreWindow() {
    WindowMaximized = 0;
}

// Mode 2 is full screen, 1 is maximized and 0 is a scaled window; other values do nothing.
// Graphics are restored after every switch to full screen, and after leaving full screen for the
// other two modes.
void writeWindowMode(int32_t mode, uint8_t cursorShown) {
    const bool wasFullScreen = FullScreenFlag != 0;
    if (mode == 2) {
        FullScreenFlag = 1;
        ChangeWindowMode(0);
        RestoreGraphicsAfterModeChange();
        Win_ShowCursor(cursorShown);
    } else if (mode == 1) {
        FullScreenFlag = 0;
        ChangeWindowMode(1);
        Win_SetFrameStyle(2);
        WindowMaximized = 1;
        Win_ShowCursor(cursorShown);
        if (wasFullScreen) RestoreGraphicsAfterModeChange();
    } else if (mode == 0) {
        // The current scale is kept unless the window is coming from full screen or maximized, or
        // the scale reads as 0.01 or less; in those cases it resets to 1.0.
        double scale = Win_GetWindowScale();
        if (scale <= 0.01 || wasFullScreen || WindowMaximized) scale = 1.0;
        FullScreenFlag = 0;
        ChangeWindowMode(1);
        restoreWindow();
        Win_ShowCursor(cursorShown);
        if (wasFullScreen) RestoreGraphicsAfterModeChange();
        Win_SetFrameStyle(7);
        // The scale is set 0.01 above the target first, so the final call sets a value that
        // differs from the one just applied.
        Win_SetWindowScale(scale + 0.01, -1.0);
        Win_SetFrameStyle(7);
        Win_SetWindowScale(scale, -1.0);
        int left = 0, top = 0;
        Win_GetWindowTopLeft(&left, &top);
        // If the window's top lies above the screen edge, it is moved down to 0 and its left
        // position is kept.
        if (top < 0) Win_MoveWindowTo(left, 0);
    }
}

// Codes the logical size, which is the screen divided by the pixel scale. For example, 1280x960 at
// scale 2 is 640x480 and gives 1. Sizes not listed give -1.
int32_t screenSizeCode() {
    const int32_t w = ScreenWidth / pixelScale();
    const int32_t h = ScreenHeight / pixelScale();
    if (w == 320 && h == 240) return 0;
    if (w == 640 && h == 480) return 1;
    if (w == 800 && h == 600) return 2;
    return -1;
}

// Literal-backslash tokens and doubled slashes of a chip image name become "/".
std::string chipPathText(std::string text) {
    // Each pass replaces one token or one "//", and the loop ends when neither is left. Runs of
    // slashes therefore collapse: "a///b" becomes "a//b" and then "a/b".
    static const std::string kToken("\x01\x02\x01", 3);
    while (true) {
        size_t at = text.find(kToken);
        if (at != std::string::npos) {
            text.replace(at, kToken.size(), "/");
            continue;
        }
        at = text.find("//");
        if (at == std::string::npos) break;
        text.replace(at, 2, "/");
    }
    return text;
}

// Index 10 is the player and 11-15 are followers 0-4. A follower the party lacks, or any index
// below 10 (which wraps through size_t), yields nullptr.
Game_Character* chipCharacter(int32_t index) {
    if (index == 10) return &CurrentPlayer;
    const size_t follower = static_cast<size_t>(index - 11);
    return follower < CurrentPlayer.followers.size() ? &CurrentPlayer.followers[follower] : nullptr;
}

}  // namespace

const char* PadKindName(int32_t kind) {
    static const char* const kNames[] = {
        "UNKNOWN",       "XBOX_360",         "XBOX_ONE",         "PS_DUAL_SHOCK_3", "PS_DUAL_SHOCK_4",
        "PS_DUAL_SENSE", "SWITCH_JOY_CON_L", "SWITCH_JOY_CON_R", "SWITCH_PRO_CON",  "SWITCH_HORI_PAD"};
    if (kind < 0 || kind > 9) return "?????";
    return kNames[kind];
}

namespace {

using S = SystemStateRecord;

// A field of a SystemState record, of any of the widths the record uses.
// Reads widen it (a signed byte field reads its sign); writes cut the value
// to the field's width.
struct FieldRef {
    // Each constructor sets exactly one pointer, and Read and Write test them in the order i32,
    // i16, u8. Writes truncate: 300 into a byte field stores 44. A byte written as -1 reads back
    // as 255 unless signedByte is set, in which case it reads -1.
    int32_t S::*i32 = nullptr;
    int16_t S::*i16 = nullptr;
    uint8_t S::*u8 = nullptr;
    bool signedByte = false;

    FieldRef(int32_t S::*field) : i32(field) {}
    FieldRef(int16_t S::*field) : i16(field) {}
    FieldRef(uint8_t S::*field, bool readSigned = false) : u8(field), signedByte(readSigned) {}

    int32_t Read(const S& s) const {
        if (i32) return s.*i32;
        if (i16) return s.*i16;
        return signedByte ? static_cast<int8_t>(s.*u8) : s.*u8;
    }
    void Write(S& s, int32_t value) const {
        if (i32)
            s.*i32 = value;
        else if (i16)
            s.*i16 = static_cast<int16_t>(value);
        else
            s.*u8 = static_cast<uint8_t>(value);
    }
};

enum class Record {
    Store,  // the SystemState the store is linked to (a save snapshot's own, or the live one)
    Live,   // always the live SystemState
};
enum class Writes {
    Plain,    // the value, clamped, into the field
    None,     // read only
    Effects,  // the switch below, as the write does more than store the value
};

// A system variable that reads a plain field; most also take writes plainly.
struct FieldRow {
    int32_t number;
    FieldRef field;
    Writes writes = Writes::Plain;
    // Applied only to plain writes, never to reads, and the defaults clamp nothing. Row 15, for
    // example, turns a write of 0 into 1, while the byte and 16-bit fields can still truncate
    // values inside these limits.
    int32_t low = INT32_MIN;
    int32_t high = INT32_MAX;
    Record record = Record::Store;
};

// Effects rows read their field directly but send writes through writeWithEffects. Numbers missing
// from the table are computed on read and handled by that switch on write.
const FieldRow kFieldRows[] = {
    {0, &S::SystemVar0},
    {1, &S::MessageWindowX, Writes::Effects},
    {2, &S::MessageWindowY, Writes::Effects},
    {3, &S::ChoiceX, Writes::Effects},
    {4, &S::ChoiceY, Writes::Effects},
    {5, &S::KeyCursorX},
    {6, &S::KeyCursorYOffset},
    {7, &S::ChoiceStartCursor},
    {8, &S::DefaultFontSize},
    {9, &S::MessageSpeed},
    {10, &S::MessageStartDelay},
    {11, &S::DefaultRevealSpeed},
    {14, FieldRef(&S::ChoiceFadeMode, true)},
    {15, &S::KeyRepeatDelay, Writes::Plain, 1},
    {16, &S::KeyRepeatInterval, Writes::Plain, 1},
    {17, &S::ChoiceDecideSe},
    {18, &S::ChoiceCursorSe},
    {19, &S::ChoiceCancelSe},
    {21, &S::TextShadowDistance, Writes::Plain, INT32_MIN, INT32_MAX, Record::Live},
    {22, &S::ChoiceCursorBlend, Writes::Plain, 0, 3, Record::Live},
    {23, &S::RubyFontSize, Writes::Plain, 0, INT32_MAX, Record::Live},
    {24, &S::StateFromFile, Writes::None},
    {25, &S::LastSlot},
    {26, &S::ChoicePaddingX, Writes::Effects},
    {27, &S::ChoicePaddingY, Writes::Effects},
    {28, &S::FrameCounter},
    {29, &S::PlayTimeSeconds},
    {31, &S::MeasuredFps, Writes::None},
    {32, &S::StatusValue, Writes::None},
    {33, &S::FrameSkipSetting, Writes::Effects},
    {36, &S::PlayerShadowNumber},
    {37, &S::FollowerSpacing},
    {39, &S::TextInputState, Writes::None},
    {40, &S::TextInputBoxX},
    {41, &S::TextInputBoxY},
    {42, &S::TextInputBoxStyle, Writes::Plain, 0, 3},
    {49, &S::CharacterYOffset, Writes::None},
    {50, &S::InstantMoveRoutes, Writes::None},
    {59, &S::KeyInputSetting59},
    {60, &S::KeyInputSetting60},
    {61, &S::FogNumber, Writes::Effects},
    {62, &S::FogSpeedX},
    {63, &S::FogSpeedY},
    {64, &S::FogBlendMode},
    {65, &S::FogOpacity},
    {66, &S::ParallaxNumber, Writes::Effects},
    {67, &S::ParallaxSpeedX},
    {68, &S::ParallaxSpeedY},
    {73, &S::MessageMouseInput},
    {74, &S::CursorShown, Writes::Effects},
    {95, &S::BgmEntryVolume, Writes::Effects, INT32_MIN, INT32_MAX, Record::Live},
    {97, &S::BgsEntryVolume, Writes::Effects, INT32_MIN, INT32_MAX, Record::Live},
    {100, &S::MasterVolumeBgm, Writes::Effects},
    {101, &S::MasterVolumeBgs, Writes::Effects},
    {102, &S::MasterVolumeSe, Writes::Plain, 0},
    {121, &S::TileImageListMode, Writes::None},
    {122, &S::SmoothMapDrawing, Writes::Plain, 0, 1},
    {123, &S::PictureNearestFilter, Writes::Plain, 0, 1},
    {125, &S::FontThickness, Writes::Effects},
    {127, &S::LayerOmission, Writes::Plain, 0, 1},
    {129, &S::MoveRatioX, Writes::Plain, 0, 10000},
    {130, &S::MoveRatioY, Writes::Plain, 0, 10000},
    {131, &S::CameraOffsetX, Writes::Plain, -99999, 99999},
    {132, &S::CameraOffsetY, Writes::Plain, -99999, 99999},
    {134, &S::InputSetting134, Writes::Plain, 0, 1},
    {135, &S::InputSetting135, Writes::Plain, 0, 1},
    {146, &S::InputSetting146, Writes::Plain, 0, 1},
};

// A linear scan returning the first matching row. For numbers not in the table it returns nullptr.
const FieldRow* fieldRow(int32_t number) {
    for (const FieldRow& row : kFieldRows)
        if (row.number == number) return &row;
    return nullptr;
}

// Live rows ignore the store's link. Rows 21-23, 95 and 97 therefore touch the running state even
// when the store is linked to a save snapshot.
S& recordOf(const FieldRow& row, Game_Variables& store) {
    return row.record == Record::Live ? SystemState : *store.systemState;
}

// The system variables that are no plain field, or whose reading computes.
int32_t readComputed(S& s, int32_t index) {
    SystemStateRecord& live = SystemState;
    switch (index) {
        case 12:
            return Game_RuntimeState.MessageOpen ? 1 : 0;
        case 13:
            return live.MainInterpreter.list ? 1 : 0;
        case 20:
            return Game_RuntimeState.ChoiceCursor;
        case 30: {
            // The subtraction is unsigned, so a wrap of the millisecond counter still gives the
            // right difference. Pause time counts only from data version 334 onward. Example: now
            // 5000, start 3500 and paused 200 give 1300. The result is capped at 1999.
            const uint32_t paused = LoadedBasicData.DataVersion >= 334
                                        ? static_cast<uint32_t>(Game_RuntimeState.PausedMilliseconds)
                                        : 0;
            const int32_t ms = static_cast<int32_t>(static_cast<uint32_t>(Sys_GetMilliseconds()) - paused -
                                                    static_cast<uint32_t>(Game_RuntimeState.PlaySecondStart));
            return ms > 1999 ? 1999 : ms;
        }
        case 35:
            return CurrentPlayer.IsMoving() ? 1 : 0;
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
        case 48:
            // Indices 43-48 map to download status slots 0-5.
            return DownloadStatusValues[index - 43];
        case 51:
            return Game_RuntimeState.LastHttpStatus;
        case 52:
        case 53:
        case 54:
            // Indices 52-54 read key slots 0-2 of the first set and 55-57 read the same slots of
            // the second set, both taken from the store's record.
            return GetKeyConfig(index - 52, true, &s);
        case 55:
        case 56:
        case 57:
            return GetKeyConfig(index - 55, false, &s);
        case 69:
            return Game_RuntimeState.MouseLockEnabled;
        case 70:
            return Game_RuntimeState.MouseLocked;
        case 71:
            return InputState.mouseX;
        case 72:
            return InputState.mouseY;
        case 75:
            return SystemClockMode;
        case 76:
            // Local time without the offset. A tm_isdst of zero or a negative value (unknown) both
            // read as 0.
            return clockTime(false, false).tm_isdst > 0 ? 1 : 0;
        case 77:
        case 78:
        case 79:
        case 80:
        case 81:
        case 82:
            return clockField(index);
        case 83:
            return SystemClockOffsetSeconds;
        case 84:
            return screenSizeCode();
        // The compositor is one path, but the game sees the mode its settings chose.
        case 85:
            return Gfx_IsHardware() != 1 ? 1 : 0;
        case 87:
        case 88:
        case 89:
        case 90:
        case 91: {
            // Indices 87-91 map to follower slots 0-4. A slot beyond the vector reads -1.
            const size_t k = static_cast<size_t>(index - 87);
            return k < s.FollowerShadowNumbers.size() ? s.FollowerShadowNumbers[k] : -1;
        }
        case 96:
            return GlobalSoundManager.Bgm.Tempo;
        case 98:
            return GlobalSoundManager.Bgs.Tempo;
        case 104:
            // The visible extents of 10 and 7.5 tiles match the half-screen bounds used by
            // writeScrollX and writeScrollY.
            return readScroll(CurrentMap.ScrollX, CurrentMap.Width(), 10.0);
        case 105:
            return readScroll(CurrentMap.ScrollY, CurrentMap.Height(), 7.5);
        case 108:
            return InterpreterStepCounter;
        case 110:
            // A read calls GameRandom with 1 and 0; a write to 110 calls it with 2 and the value.
            return static_cast<int32_t>(GameRandom(1, 0));
        case 111:
            return Win_IsActive();
        case 112:
            return TestPlay;
        case 113:
        case 114:
            return 0;
        case 115:
            return EngineVersion;
        case 116:
            return ScreenWidth / pixelScale();
        case 117:
            return ScreenHeight / pixelScale();
        case 118:
            // The first byte is read as signed, so 0xFF reads -1. An empty block reads 0.
            return LoadedBasicData.byteBlock.empty() ? 0 : static_cast<int8_t>(LoadedBasicData.byteBlock[0]);
        case 119:
            return PixelScale;
        case 120:
            return TitleReturnKind;
        case 136:
            // The small addition guards against truncation: a scale stored as 1.4999999 still
            // reads 1500 rather than 1499.
            return static_cast<int32_t>((Win_GetWindowScale() + 0.0001) * 1000);
        case 137:
            return static_cast<int32_t>((Win_GetWindowScale() + 0.001) * 100);
        case 138:
            // Returns the same codes that writeWindowMode accepts.
            return FullScreenFlag ? 2 : (WindowMaximized ? 1 : 0);
        case 143:
            return 0;
        case 148:
            return WindowScaleSetting;
        default:
            return -1;
    }
}

// The writes that do more than store a value, and those to no plain field.
void writeWithEffects(S& s, bool isLive, int32_t index, int32_t value) {
    switch (index) {
        case 1:
            // For 1-4, -1 restores a default. With TileSize 16 these are 8, 152 and 160, and at
            // pixel scale 2 ChoiceY becomes 85. Any other value is stored unclamped.
            s.MessageWindowX = value == -1 ? TileSize / 2 : value;
            break;
        case 2:
            s.MessageWindowY = value == -1 ? static_cast<int32_t>(TileSize * 9.5) : value;
            break;
        case 3:
            s.ChoiceX = value == -1 ? TileSize * 10 : value;
            break;
        case 4:
            s.ChoiceY = value == -1 ? 170 / pixelScale() : value;
            break;
        case 26:
            // Data older than version 230 ignores these writes.
            if (LoadedBasicData.DataVersion >= 230) s.ChoicePaddingX = value;
            break;
        case 27:
            if (LoadedBasicData.DataVersion >= 230) s.ChoicePaddingY = value;
            break;
        case 30:
            // A write stores PlayTimeMillis rather than the quantity case 30 reads.
            s.PlayTimeMillis = value;
            break;
        case 33:
            s.FrameSkipSetting = value;
            SetFrameSkipMode(value);
            break;
        case 48:
            // Only -1 has an effect here; it aborts the download. Other values are dropped, and
            // reads come from the status array.
            if (value == -1) AbortDownload();
            break;
        case 52:
        case 53:
        case 54:
            SetKeyConfig(value, index - 52, true, &s);
            break;
        case 55:
        case 56:
        case 57:
            SetKeyConfig(value, index - 55, false, &s);
            break;
        case 61:
            s.FogNumber = value;
            // The layer reloads only if the scene currently has one.
            if (Game_RuntimeState.SceneFogLayer) Game_RuntimeState.SceneFogLayer->Load();
            break;
        case 66:
            s.ParallaxNumber = value;
            if (Game_RuntimeState.SceneParallaxLayer) Game_RuntimeState.SceneParallaxLayer->Load();
            break;
        case 71: {
            const int32_t scale = pixelScale();
            // Script coordinates are in logical pixels, so they are multiplied by the pixel scale
            // before moving the pointer, using 64-bit arithmetic. The other axis keeps its current
            // value, and both the current and last coordinates take the written one.
            Inp_SetMousePos(static_cast<int>(int64_t{value} * scale),
                            static_cast<int>(int64_t{InputState.mouseY} * scale));
            InputState.mouseX = InputState.mouseLastX = value;
            break;
        }
        case 72: {
            const int32_t scale = pixelScale();
            Inp_SetMousePos(static_cast<int>(int64_t{InputState.mouseX} * scale),
                            static_cast<int>(int64_t{value} * scale));
            InputState.mouseY = InputState.mouseLastY = value;
            break;
        }
        case 74:
            s.CursorShown = value != 0 ? 1 : 0;
            // The cursor is forced visible while the pointer sits above the client area or the
            // window is inactive; otherwise the stored setting decides.
            Win_ShowCursor(InputState.mouseClientY < 0 || !Win_IsActive() ? 1 : s.CursorShown);
            break;
        case 75:
            SystemClockMode = value;
            break;
        case 83:
            SystemClockOffsetSeconds = value;
            break;
        case 87:
        case 88:
        case 89:
        case 90:
        case 91: {
            const size_t k = static_cast<size_t>(index - 87);
            if (k < s.FollowerShadowNumbers.size()) s.FollowerShadowNumbers[k] = value;
            break;
        }
        case 95:
            GlobalSoundManager.Bgm.SetVolume(value);
            break;
        case 96:
            GlobalSoundManager.Bgm.SetTempo(GlobalSoundManager, value);
            break;
        case 97:
            GlobalSoundManager.Bgs.SetVolume(value);
            break;
        case 98:
            GlobalSoundManager.Bgs.SetTempo(GlobalSoundManager, value);
            break;
        // A master volume change on the live state reaches the playing sound at once.
        case 100:
            // Negative volumes are stored as 0.
            s.MasterVolumeBgm = std::max(value, 0);
            if (isLive) GlobalSoundManager.Bgm.SetMasterVolume(s.MasterVolumeBgm);
            break;
        case 101:
            s.MasterVolumeBgs = std::max(value, 0);
            if (isLive) GlobalSoundManager.Bgs.SetMasterVolume(s.MasterVolumeBgs);
            break;
        case 104:
            if (isLive) writeScrollX(value);
            break;
        case 105:
            if (isLive) writeScrollY(value);
            break;
        case 110:
            GameRandom(2, static_cast<uint32_t>(value));
            break;
        case 120:
            TitleReturnKind = clamp(value, 0, 2);
            break;
        case 125: {
            // The value is clamped to 1-10, and the font table is cleared only when the thickness
            // really changes. Writing 15 while the thickness is already 10 clears nothing.
            const int32_t thickness = clamp(value, 1, 10);
            const bool changed = thickness != s.FontThickness;
            s.FontThickness = thickness;
            if (changed) ClearFontTable();
            break;
        }
        case 136: {
            // The value is in thousandths, with a floor of 100 (0.1x), and is then capped by
            // limitScale. For example, 2500 gives 2.5x if the work area fits it.
            const int64_t v = limitScale(std::max<int64_t>(value, 100), 1000);
            restoreWindow();
            Win_SetFrameStyle(7);
            Win_SetWindowScale(static_cast<double>(v) / 1000.0, -1.0);
            break;
        }
        case 137: {
            // The value is a percentage with a floor of 25. It uses the same two-step set as
            // writeWindowMode.
            const int64_t v = limitScale(std::max<int64_t>(value, 25), 100);
            restoreWindow();
            Win_SetFrameStyle(7);
            Win_SetWindowScale(static_cast<double>(v) / 100.0 + 0.01, -1.0);
            Win_SetFrameStyle(7);
            Win_SetWindowScale(static_cast<double>(v) / 100.0, -1.0);
            break;
        }
        case 138:
            // The new mode shows the cursor according to the store's setting.
            writeWindowMode(value, s.CursorShown);
            break;
        case 148:
            WindowScaleSetting = clamp(value, -1, 5000);
            break;
        default:
            break;
    }
}

}  // namespace

// The field table takes precedence, so a number in both places never reaches readComputed.
int32_t ReadSystemVariable(Game_Variables& store, int32_t index) {
    if (!store.systemState) return 0;
    if (const FieldRow* row = fieldRow(index)) return row->field.Read(recordOf(*row, store));
    return readComputed(*store.systemState, index);
}

// Example: writing 7 to 22 stores 3 in the live record. Effects rows and numbers without a row go
// to the switch, which ignores numbers it does not list.
void WriteSystemVariable(Game_Variables& store, int32_t index, int32_t value) {
    if (!store.systemState) return;
    const FieldRow* row = fieldRow(index);
    if (row && row->writes == Writes::None) return;
    if (row && row->writes == Writes::Plain) {
        row->field.Write(recordOf(*row, store), clamp(value, row->low, row->high));
        return;
    }
    writeWithEffects(*store.systemState, store.systemState == &SystemState, index, value);
}

// The store argument is unused; every value comes from the live state or globals. Unlisted indices
// give an empty string.
std::string ReadSystemString(Game_Variables&, int32_t index) {
    SystemStateRecord& live = SystemState;
    switch (index) {
        case 1:
        case 2:
        case 3:
            // Indices 1-3 name key slots 0-2 of the first set, and 4-6 name them in the second.
            return KeyConfigName(index - 1, true);
        case 4:
        case 5:
        case 6:
            return KeyConfigName(index - 4, false);
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: {
            const Game_Character* c = chipCharacter(index);
            // An empty string is returned when the party has no such follower.
            return c ? c->chipFile : std::string();
        }
        case 20:
            return Proxy;
        case 21:
            return ProxyPort;
        case 25:
            return Game_RuntimeState.LastMessageText;
        case 26:
            return live.SystemString26;
        case 27:
            return live.SystemString27;
        case 30:
            return live.ParallaxFileName;
        case 31:
            return live.FogFileName;
        case 33:
            return live.BgmFileName;
        case 34:
            return live.BgsFileName;
        case 40:
        case 41:
        case 42:
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
        case 48:
        case 49:
            // Indices 40-49 map to choice texts 0-9.
            return Game_RuntimeState.ChoiceTexts[static_cast<size_t>(index - 40)];
        case 52:
            return DataFolderName;
        case 54:
            return LastErrorText;
        case 55:
            return InterpreterCallStackText(RunningInterpreter, false);
        case 70: {
            std::string product;
            // An empty string is returned when no pad is connected or the name query returns
            // nonzero.
            if (Inp_GetPadCount() <= 0 || Inp_GetFirstPadNames(nullptr, &product) != 0) return {};
            return product;
        }
        case 71:
            return Inp_GetPadCount() > 0 ? PadKindName(Inp_GetPadKind(kInpPad1)) : std::string();
        case 73:
            // Returns the folder name without its last character, or empty if there is no name.
            return BasicDataFolderName.empty()
                       ? std::string()
                       : BasicDataFolderName.substr(0, BasicDataFolderName.size() - 1);
        case 75:
            return CommandLineText;
        case 76:
            return SystemLanguageName;
        default:
            return {};
    }
}

// Only indices 10-15, 20, 21, 26, 27, 30 and 31 take writes; the rest are ignored. Writes to 30
// and 31 also set a by-file-name flag in the runtime state.
void WriteSystemString(Game_Variables&, int32_t index, std::string text) {
    SystemStateRecord& live = SystemState;
    switch (index) {
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: {
            Game_Character* c = chipCharacter(index);
            // The name passes through chipPathText before the character takes it.
            if (c) c->SetGraphic(chipPathText(std::move(text)));
            break;
        }
        case 20:
            Proxy = std::move(text);
            break;
        case 21:
            ProxyPort = std::move(text);
            break;
        case 26:
            live.SystemString26 = std::move(text);
            break;
        case 27:
            live.SystemString27 = std::move(text);
            break;
        case 30:
            live.ParallaxFileName = std::move(text);
            Game_RuntimeState.ParallaxByFileName = 1;
            break;
        case 31:
            live.FogFileName = std::move(text);
            Game_RuntimeState.FogByFileName = 1;
            break;
        default:
            break;
    }
}
