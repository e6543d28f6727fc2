/*
 * Reads Game.dat into three growable blocks and keeps the named views of GameBasicData pointed at
 * them. The constructor fills the blocks from the default tables, and both copy operations rebind
 * the views to the copy's own blocks. Load reads the bytes and chooses the code page and message
 * language from them. It then reads the texts and the 16-bit values, rebinding after any block
 * grows, and last checks a format byte at an offset stored mid-file. After a good read it clamps
 * or forces several settings, so callers see the corrected values.
 */
#include "data/game_basic_data.h"

#include <algorithm>
#include <new>

#include "base/engine_state.h"
#include "base/error_report.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "data/data_reader.h"
#include "platform/files/fil.h"
#include "platform/window/message_box.h"
#include "texts/localized_text.h"

namespace {

// Element i of each table is the default of the view that BindSettings binds at index i.
constexpr uint8_t kDefaultBytes[35] = {32, 8, 8, 1, 60, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0, 4, 4, 1,
                                       0,  1, 0, 0, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
// Element 18, the saved version, starts as EngineVersion.
constexpr int16_t kDefaultShorts[23] = {0,  0,  0,  1,     1,   4,   4, 9, 9, 16, 16,  25,
                                        25, 36, 36, 10000, 640, 480, 0, 0, 0, 0,  1000};

// Rows of kLocaleNames.
constexpr int32_t kLocaleRows = 10;

// Grows a block and never shrinks it, so elements beyond what the file holds keep their values: a
// byte count of 20 rewrites elements 0 to 19 and leaves 20 to 34. Returns true only when the block
// grew, and the caller follows that with a rebind.
template <class T>
bool growTo(std::vector<T>& block, int32_t count) {
    if (block.size() >= static_cast<size_t>(count)) return false;
    block.resize(static_cast<size_t>(count));
    return true;
}

std::string versionText(int32_t version) {
    return FormatText("%d.%02d", version / 100, version % 100);
}

void showNewerEditorWarning(int32_t saved) {
    std::string format = WideToUtf8(
        LocalizedTextW("編集されたゲームデータのバージョンよりGame."
                       "exeのバージョンの方が\r\n古いため、クラッシュする可能性があります。"
                       "\r\nその場合は新しいGame.exeを使用してください。\r\n\r\nゲームデータのバージョン:%"
                       "s\r\nGame.exeのバージョン:%"
                       "s"));
    std::string text =
        FormatText(format.c_str(), versionText(saved).c_str(), versionText(EngineVersion).c_str());
    std::string caption = LocalizedText("エラー");
    ShowMessageBox(text.c_str(), caption.c_str(), MessageBoxButtons::Ok);
}

void reportDamaged() {
    ReportError(
        true,
        LocalizedText(
            "基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めませんでした。"),
        "", "");
}

}  // namespace

// The blocks are sized from the tables (35 bytes, 23 shorts and 14 texts), so every view binds,
// including short 22 and text 13.
GameBasicData::GameBasicData()
    : byteBlock(std::begin(kDefaultBytes), std::end(kDefaultBytes)),
      shortBlock(std::begin(kDefaultShorts), std::end(kDefaultShorts)),
      textBlock(14),
      textBlockWide(14) {
    BindSettings();
    SavedVersion = static_cast<int16_t>(EngineVersion);
    GameTitle = std::string(LocalizedText("新規ゲーム名"));
}

// The views are not in the initializer list, so they start unbound; BindSettings then points them
// at this object's blocks rather than other's.
GameBasicData::GameBasicData(const GameBasicData& other)
    : byteBlock(other.byteBlock),
      shortBlock(other.shortBlock),
      utf8Flag(other.utf8Flag),
      textBlock(other.textBlock),
      textBlockWide(other.textBlockWide) {
    BindSettings();
}

// The views keep their bindings to this object's blocks; rebinding settles the ones that depend on
// block sizes, which may differ after the copy.
GameBasicData& GameBasicData::operator=(const GameBasicData& other) {
    if (this == &other) return *this;
    byteBlock = other.byteBlock;
    shortBlock = other.shortBlock;
    utf8Flag = other.utf8Flag;
    textBlock = other.textBlock;
    textBlockWide = other.textBlockWide;
    BindSettings();
    return *this;
}

// Binding at an index past a block's end is allowed: such a view reads as zero until the block
// grows.
void GameBasicData::BindSettings() {
    ByteSetting* bytes[35] = {
        &TileSizeSetting,
        &ChipDirections,
        &MoveDirections,
        &UseMidiSetting,
        &FrameRateSetting,
        &CharacterDrawSetting,
        &MidiDeviceSetting,
        &PatternCount,
        &FullTileMove,
        &TallFootprint,
        &MessageLayoutSettings[0],
        &MessageLayoutSettings[1],
        &MessageLayoutSettings[2],
        &ReservedByte13,
        &FontModeSetting,
        &StartupByteSettings[0],
        &StartupByteSettings[1],
        &CodePageSetting,
        &DrawFilterSetting,
        &RunInBackgroundSetting,
        &LanguageSetting,
        &CustomScreenSizeSetting,
        &HotkeyPermission[0],
        &HotkeyPermission[1],
        &HotkeyPermission[2],
        &HotkeyPermission[3],
        &HotkeyPermission[4],
        &HotkeyPermission[5],
        &StartupPermission[0],
        &StartupPermission[1],
        &StartupPermission[2],
        &StartupPermission[3],
        &ReservedBytes32[0],
        &ReservedBytes32[1],
        &PatternCycle,
    };
    for (size_t i = 0; i < 35; ++i)
        bytes[i]->Bind(&byteBlock, i);

    // Player and event speeds alternate: k = 0 binds player 1 and event 2, and k = 6 binds player
    // 13 and event 14.
    for (size_t k = 0; k < 7; ++k) {
        PlayerSpeedTable[k].Bind(&shortBlock, 1 + 2 * k);
        EventSpeedTable[k].Bind(&shortBlock, 2 + 2 * k);
    }
    ShortSetting* shorts[] = {&DataVersion,         &ScreenWidthSetting,  &ScreenHeightSetting, &SavedVersion,
                              &ReservedShorts19[0], &ReservedShorts19[1], &ReservedShort21};
    for (size_t i = 0; i < std::size(shorts); ++i)
        shorts[i]->Bind(&shortBlock, 15 + i);
    // These two views are unbound explicitly when their element is missing, and they stay unbound
    // after the block grows until BindSettings runs again, which is why Load rebinds after each
    // growth.
    if (shortBlock.size() >= 23) {
        StartupShortSetting.Bind(&shortBlock, 22);
    } else {
        StartupShortSetting.Unbind();
    }

    TextSetting* texts[13] = {
        &GameTitle,         &ReservedTexts1[0], &ReservedTexts1[1],    &FontFaces[0],  &FontFaces[1],
        &FontFaces[2],      &FontFaces[3],      &PlayerGraphicSetting, &GameTitlePlus, &ReservedTexts9[0],
        &ReservedTexts9[1], &ReservedTexts9[2], &ReservedTexts9[3]};
    for (size_t i = 0; i < 13; ++i)
        texts[i]->Bind(&textBlock, i);
    if (textBlock.size() > 13) {
        IconFolderSetting.Bind(&textBlock, 13);
    } else {
        IconFolderSetting.Unbind();
    }
}

// A file that fails to load only shows the optional box; damage found while reading is reported
// whatever showMessages says.
int32_t GameBasicData::Load(const std::string& path, bool showMessages) {
    if (!DataReader::LoadFile(path)) {
        if (showMessages) {
            std::string text = FormatText(
                LocalizedText(
                    "基本情報データ %s の読み込みに失敗しました。\r\n\r\n以下のどちらかの理由が考えられます。"
                    "\r\n\r\n・ファイルが存在しない。\r\n・実行ファイルのバージョンが古い。"),
                path.c_str());
            std::string caption = LocalizedText("読み込みエラー");
            ShowMessageBox(text.c_str(), caption.c_str(), MessageBoxButtons::OkCancel);
        }
        return 0;
    }
    const bool read = TryDataRead([&] {
        CheckDataFileHeader(DataFileKind::GameData, path);
        utf8Flag = DataReader::utf8;

        int32_t byteCount = DataReader::ReadInt32();
        // The second argument of RequireCount is the fewest bytes one element takes: 1 per byte
        // here, 4 per text and 2 per short.
        DataReader::RequireCount(byteCount, 1);
        bool grew = growTo(byteBlock, byteCount);
        DataReader::ReadBytes(byteBlock.data(), byteCount);
        if (grew) BindSettings();

        // Indexes 0 and 1 both name the Japanese code page; a code page other
        // than Japanese forces English messages. Values outside the tables
        // fall back to their defaults.
        int32_t codePage = static_cast<int8_t>(CodePageSetting.Get());
        // The byte is read as signed, so values from 128 up take the Japanese branch: 200 reads as
        // -56 and gives CodePageIndex 1, with byte 20 clamped to 0 or 1. A value of 5 gives index
        // 5 with English, and 12 is past kLocaleRows, so it falls back to 1.
        if (codePage <= 1) {
            CodePageIndex = 1;
            LanguageIndex = std::clamp<int32_t>(static_cast<int8_t>(LanguageSetting.Get()), 0, 1);
        } else {
            CodePageIndex = codePage < kLocaleRows ? codePage : 1;
            LanguageIndex = 1;
        }
        // The game's files may stand on disk under names in its code page.
        Fil_SetNameCodePage(CodePageOfLocale(GameLocaleName()));

        int32_t textCount = DataReader::ReadInt32();
        DataReader::RequireCount(textCount, 4);
        grew = growTo(textBlock, textCount);
        // Grown with the texts so both lists keep equal length, but left unfilled.
        growTo(textBlockWide, textCount);
        for (int32_t i = 0; i < textCount; ++i)
            textBlock[static_cast<size_t>(i)] = DataReader::ReadShortText(512);
        if (grew) BindSettings();

        int32_t formatOffset = DataReader::ReadInt32();
        DataReader::Skip(4);

        int32_t shortCount = DataReader::ReadInt32();
        DataReader::RequireCount(shortCount, 2);
        grew = growTo(shortBlock, shortCount);
        for (int32_t i = 0; i < shortCount; ++i)
            shortBlock[static_cast<size_t>(i)] = DataReader::ReadInt16();
        if (grew) BindSettings();

        // A file without short 18 leaves SavedVersion as it was (EngineVersion after
        // construction), so no warning appears.
        if (showMessages && EngineVersion < SavedVersion) showNewerEditorWarning(SavedVersion);

        DataReader::Skip(8);
        DataReader::position = formatOffset;
        uint8_t format = DataReader::ReadByte();
        if (format < 0xC2 || format > 0xC4) DataReader::Damaged();
    });
    // Released on success and on damage alike, before the report.
    DataReader::Release();
    if (!read) {
        reportDamaged();
        return 0;
    }

    for (ShortSetting* table : {PlayerSpeedTable, EventSpeedTable})
        for (int k = 0; k < 7; ++k)
            if (table[k] < 1) table[k] = int16_t{1};
    // The clamp runs before the tile-based size below, so that size is not clamped.
    ScreenWidthSetting = static_cast<int16_t>(std::clamp<int32_t>(ScreenWidthSetting, 150, 1920));
    ScreenHeightSetting = static_cast<int16_t>(std::clamp<int32_t>(ScreenHeightSetting, 100, 1440));
    HotkeyPermission[0] = uint8_t{1};
    HotkeyPermission[1] = uint8_t{0};
    for (int k = 2; k < 6; ++k)
        HotkeyPermission[k] = uint8_t{1};
    for (ByteSetting& b : StartupPermission)
        b = uint8_t{1};
    // Byte 21 at 0 means a screen of 20 by 15 tiles: a tile size of 32 gives 640 by 480.
    if (CustomScreenSizeSetting == 0) {
        int32_t tile = static_cast<int8_t>(TileSizeSetting.Get());
        ScreenWidthSetting = static_cast<int16_t>(tile * 20);
        ScreenHeightSetting = static_cast<int16_t>(tile * 15);
    }
    // A DataVersion of 10000 or more becomes 229 for non-UTF-8 data; otherwise it becomes
    // SavedVersion, but at least 330. A SavedVersion of 350 gives 350, and 300 gives 330.
    if (utf8Flag == 0 && DataVersion >= 10000) DataVersion = int16_t{229};
    if (DataVersion >= 10000)
        DataVersion = static_cast<int16_t>(SavedVersion > 330 ? SavedVersion : int16_t{330});
    return 1;
}
