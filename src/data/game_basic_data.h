// The contents of Game.dat: the game's basic settings, kept as three growable
// blocks (bytes, 16-bit values, texts). Each named setting is a view of one
// element of a block, so a newer file can append settings without changing
// the record's shape.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One element of a settings block, read and written like the value itself.
// Assigning one setting to another copies the value, never the binding.
template <class T>
class BlockSetting {
  public:
    BlockSetting() = default;
    BlockSetting(const BlockSetting&) = default;
    BlockSetting& operator=(const BlockSetting& other) { return *this = other.Get(); }

    void Bind(std::vector<T>* block, size_t index) {
        block_ = block;
        index_ = index;
    }
    void Unbind() { block_ = nullptr; }
    bool Bound() const { return block_ && index_ < block_->size(); }

    // An unbound setting reads as the type's zero and ignores writes.
    const T& Get() const { return Bound() ? (*block_)[index_] : kNone; }
    operator const T&() const { return Get(); }
    BlockSetting& operator=(const T& value) {
        if (Bound()) (*block_)[index_] = value;
        return *this;
    }

  private:
    static inline const T kNone{};
    std::vector<T>* block_ = nullptr;
    size_t index_ = 0;
};

using ByteSetting = BlockSetting<uint8_t>;
using ShortSetting = BlockSetting<int16_t>;
using TextSetting = BlockSetting<std::string>;

struct GameBasicData {
    std::vector<uint8_t> byteBlock;

    // Views of byteBlock, elements 0 to 34.
    ByteSetting TileSizeSetting;           // 0: 16, 32, 40 or 48; the screen size when byte 21 is 0
    ByteSetting ChipDirections;            // 1: directions of character chips
    ByteSetting MoveDirections;            // 2: directions of movement
    ByteSetting UseMidiSetting;            // 3: 1 loads the MIDI library at start-up
    ByteSetting FrameRateSetting;          // 4: frames per second
    ByteSetting CharacterDrawSetting;      // 5: character sprite drawing option
    ByteSetting MidiDeviceSetting;         // 6
    ByteSetting PatternCount;              // 7: animation patterns, 3 or 5
    ByteSetting FullTileMove;              // 8
    ByteSetting TallFootprint;             // 9: half-tile vertical offset of characters
    ByteSetting MessageLayoutSettings[3];  // 10 to 12: message text layout
    ByteSetting ReservedByte13;
    ByteSetting FontModeSetting;          // 14
    ByteSetting StartupByteSettings[2];   // 15, 16
    ByteSetting CodePageSetting;          // 17
    ByteSetting DrawFilterSetting;        // 18: 1 bilinear scaling, else nearest
    ByteSetting RunInBackgroundSetting;   // 19
    ByteSetting LanguageSetting;          // 20: 0 Japanese, 1 English messages
    ByteSetting CustomScreenSizeSetting;  // 21: 0 means 20 by 15 tiles
    ByteSetting HotkeyPermission[6];      // 22 to 27: F4, F5, F8, F11, F12, screenshot
    ByteSetting StartupPermission[4];     // 28 to 31
    ByteSetting ReservedBytes32[2];       // 32, 33
    ByteSetting PatternCycle;             // 34

    std::vector<int16_t> shortBlock;

    // Views of shortBlock, elements 1 to 22 (element 0 has none).
    ShortSetting PlayerSpeedTable[7];  // 1, 3, ..., 13: quarter pixels per tick for speeds 0 to 6
    ShortSetting EventSpeedTable[7];   // 2, 4, ..., 14: the same for map events
    ShortSetting DataVersion;          // 15
    ShortSetting ScreenWidthSetting;   // 16
    ShortSetting ScreenHeightSetting;  // 17
    ShortSetting SavedVersion;         // 18: major × 100 + minor of the editor that saved the data
    ShortSetting ReservedShorts19[2];  // 19, 20
    ShortSetting ReservedShort21;      // 21
    ShortSetting StartupShortSetting;  // 22, bound only when the block has 23 elements

    // 1 when Game.dat stores its texts in UTF-8, 0 in the game's code page;
    // -1 before the first load.
    int32_t utf8Flag = -1;

    std::vector<std::string> textBlock;

    // Views of textBlock, elements 0 to 13.
    TextSetting GameTitle;             // 0
    TextSetting ReservedTexts1[2];     // 1, 2
    TextSetting FontFaces[4];          // 3 to 6
    TextSetting PlayerGraphicSetting;  // 7
    TextSetting GameTitlePlus;         // 8: placed right after the title in the window title
    TextSetting ReservedTexts9[4];     // 9 to 12
    TextSetting IconFolderSetting;     // 13, bound only when the list has more than 13 entries

    // Wide twins of the texts; the loader leaves them empty.
    std::vector<std::u16string> textBlockWide;

    // Sizes the blocks, binds and sets the defaults.
    GameBasicData();
    GameBasicData(const GameBasicData& other);
    GameBasicData& operator=(const GameBasicData& other);

    // Reads Game.dat from the path given: 1 on success, 0 on failure (after
    // the message box or report the failure has). showMessages asks for the
    // box of a missing file and for the warning about a newer editor.
    int32_t Load(const std::string& path, bool showMessages);
    // Points every view at its element; run whenever a block has grown.
    void BindSettings();
};

extern GameBasicData LoadedBasicData;
