// The game's own fonts, beside the executable and in the data folder, added
// at start-up: a font file past the ceiling of one file, or past the room
// that the total of font files leaves, is not added (as a file that is no
// font is not), and the game goes on with the others; a face is added by
// the names its name table begins with. Such files were once read whole and
// held, up to 1 GiB each, outside every total, and every name of a face read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "platform/graphics/fnt.h"
#include "shell/game_main.h"
#include "support/font_writer.h"
#include "support/game_harness.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace {

constexpr int64_t kMiB = int64_t{1} << 20;

struct FontFile {
    std::string name;    // in the game folder
    std::string family;  // 11 characters
    int64_t size = 0;    // padded to it; 0 leaves the font as it is
    bool added = false;
    // Its name table gives the family first, then thousands of long names.
    bool manyNames = false;
};

// Width of a text in a face, at 24 pixels.
int widthIn(const char* face) {
    const KitHandle font = Fnt_CreateHandle(face, 24, -1, 2);
    const int width = font > 0 ? Fnt_GetStringWidthHandle("Wide words, thin ink", font) : -1;
    if (font > 0) Fnt_DeleteHandle(font);
    return width;
}

TEST(PrivateFonts, FontsPastTheirCeilingsAreNotAddedAndTheOthersDraw) {
    struct Case {
        const char* what;
        std::vector<FontFile> files;
    };
    const Case cases[] = {
        {"three fonts of a gibibyte beside a real one",
         {{"big1.ttf", "Padded Fnt1", int64_t{1} << 30, false},
          {"big2.ttc", "Padded Fnt2", int64_t{1} << 30, false},
          {"big3.otf", "Padded Fnt3", int64_t{1} << 30, false},
          {"game.ttf", "Game Font A", 0, true}}},
        {"fonts at and past the ceiling of a file, then past the total",
         {{"1past.ttf", "Padded Fnt1", kMaxFontFileBytes + 1, false},
          {"2at.ttf", "Padded Fnt2", kMaxFontFileBytes, true},
          {"3more.ttf", "Padded Fnt3", 100 * kMiB, true},
          {"4over.ttf", "Padded Fnt4", 100 * kMiB, false},
          {"Data/game.ttc", "Game Font A", 0, true}}},
        {"a font whose name table gives thousands of long names",
         {{"names.ttf", "Game Font A", 0, true, true}}},
    };
    static_assert(kMaxFontFileBytes + 100 * kMiB + kMiB <= kMaxHeldFontBytes &&
                  kMaxFontFileBytes + 200 * kMiB > kMaxHeldFontBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteSmallGame(folder.Path(), SmallGameOptions());
        std::vector<std::string> names;
        for (const FontFile& f : c.files) {
            const std::vector<uint8_t> font =
                f.manyNames ? WithManyLongNames(DejaVuSansNamed("DejaVu Sans"), f.family, 5000, 32000)
                            : DejaVuSansNamed(f.family);
            ASSERT_FALSE(font.empty()) << "DejaVu Sans (fonts-dejavu-core, scripts/setup) is installed";
            ASSERT_TRUE(WritePaddedFont(folder.Write(f.name, std::string()), font,
                                        f.size ? f.size : static_cast<int64_t>(font.size())));
            names.push_back(f.name);
        }
        GameHarness harness(folder.Path());
        ASSERT_TRUE(harness.Start());
        // Every file is named, added or not, so that the shutdown removes what it added.
        std::vector<std::string> listed = PrivateFontFiles;
        std::sort(listed.begin(), listed.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(listed, names);
        for (const FontFile& f : c.files)
            EXPECT_EQ(Fnt_FaceExists(f.family.c_str(), 7), f.added) << f.name;
        // The game's face draws with its own glyphs, DejaVu Sans's, where an
        // unknown face draws with the default one.
        EXPECT_EQ(widthIn("Game Font A"), widthIn("DejaVu Sans"));
        EXPECT_NE(widthIn("Game Font A"), widthIn("No Such Face"));
        EXPECT_EQ(harness.RunFrames(3), 3);
    }
}

// A folder of more font files than any game ships: the start looks at the
// first of them up to the ceiling (named and added or not, in the order the
// folder gives), and the game goes on without the others, the game's real
// font among them.
TEST(PrivateFonts, TheStartLooksAtNoMoreFontFilesThanTheCeiling) {
    TempFolder folder;
    WriteSmallGame(folder.Path(), SmallGameOptions());
    const std::vector<uint8_t> font = DejaVuSansNamed("Game Font A");
    ASSERT_FALSE(font.empty()) << "DejaVu Sans (fonts-dejavu-core, scripts/setup) is installed";
    for (int i = 0; i < kMaxFontFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "junk%04d.ttf", i);
        folder.Write(name, "no font");
    }
    folder.Write("Data/game.ttf", font);
    GameHarness harness(folder.Path());
    ASSERT_TRUE(harness.Start());
    EXPECT_EQ(PrivateFontFiles.size(), static_cast<size_t>(kMaxFontFiles));
    EXPECT_FALSE(Fnt_FaceExists("Game Font A", 7));
    EXPECT_EQ(harness.RunFrames(3), 3);
}

}  // namespace
