// Faces and sizes of text where a game ships fonts of its own, or names the
// original platform's faces on a desktop with IPA's: the face a bold request
// gets, a collection of faces of one name, installed fonts shipped by a
// game, and the pixels of the faces that take the platform's faces' place.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/window/win.h"
#include "support/font_writer.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"
#include "support/text_ink.h"

namespace {

class GameFontFaces : public ::testing::Test {
  protected:
    void SetUp() override {
        Win_SetScreenMode(600, 160, 32, 60);
        platform_ = std::make_unique<HeadlessPlatform>();
        ASSERT_TRUE(platform_->Started());
    }
    void TearDown() override { platform_.reset(); }
    std::unique_ptr<HeadlessPlatform> platform_;
};

constexpr char kRegular[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kBold[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A bold request (thickness 7 and up, a weight of 700 and up) of a family
// whose regular and bold files the game ships is drawn with the bold face,
// as Windows's mapper takes the face nearest the weight asked for; the same
// text as that of the bold file alone under a name of its own.
TEST_F(GameFontFaces, ABoldRequestOfAFamilyIsDrawnWithItsBoldFace) {
    const std::vector<uint8_t> regular = InstalledFontRenamed(kRegular, "DejaVu Sans", "Game Font A");
    const std::vector<uint8_t> bold = InstalledFontRenamed(kBold, "DejaVu Sans", "Game Font A");
    const std::vector<uint8_t> boldAlone = InstalledFontRenamed(kBold, "DejaVu Sans", "Game Font B");
    ASSERT_FALSE(regular.empty() || bold.empty() || boldAlone.empty());
    TempFolder folder;
    const std::string regularPath = folder.Write("GameFont-Regular.ttf", regular);
    const std::string boldPath = folder.Write("GameFont-Bold.ttf", bold);
    const std::string alonePath = folder.Write("Other-Bold.ttf", boldAlone);
    // In the order the start finds them by name: Bold before Regular.
    ASSERT_GE(Fnt_AddPrivateFontFile(boldPath.c_str()), 1);
    ASSERT_GE(Fnt_AddPrivateFontFile(regularPath.c_str()), 1);
    ASSERT_GE(Fnt_AddPrivateFontFile(alonePath.c_str()), 1);
    const std::string text = "Hero of the Lake";
    for (int thickness : {7, 9}) {
        SCOPED_TRACE(thickness);
        const KitHandle family = Fnt_CreateHandle("Game Font A", 24, thickness, 0);
        const KitHandle boldFace = Fnt_CreateHandle("Game Font B", 24, thickness, 0);
        ASSERT_GT(family, 0);
        ASSERT_GT(boldFace, 0);
        EXPECT_EQ(Fnt_GetStringWidthHandle(text, family), Fnt_GetStringWidthHandle(text, boldFace));
        EXPECT_TRUE(MeasureTextInk(family, text).pixels == MeasureTextInk(boldFace, text).pixels);
        Fnt_DeleteHandle(family);
        Fnt_DeleteHandle(boldFace);
    }
    for (const std::string& path : {regularPath, boldPath, alonePath})
        Fnt_RemovePrivateFontFile(path.c_str());
}

// A collection whose faces share one name and weight: every face is
// registered, and text is drawn as with the face alone.
TEST_F(GameFontFaces, ACollectionOfFacesOfOneNameDrawsAsItsFace) {
    const std::vector<uint8_t> face = InstalledFontRenamed(kRegular, "DejaVu Sans", "Game Font D");
    ASSERT_FALSE(face.empty());
    TempFolder folder;
    const std::string path = folder.Write("game.ttc", AsCollection(face, 3));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 3);
    const std::string text = "Hero of the Lake";
    for (int thickness : {5, 8}) {
        SCOPED_TRACE(thickness);
        const KitHandle game = Fnt_CreateHandle("Game Font D", 24, thickness, 0);
        const KitHandle installed = Fnt_CreateHandle("DejaVu Sans", 24, thickness, 0);
        ASSERT_GT(game, 0);
        EXPECT_TRUE(MeasureTextInk(game, text).pixels == MeasureTextInk(installed, text).pixels);
        Fnt_DeleteHandle(game);
        Fnt_DeleteHandle(installed);
    }
    Fnt_RemovePrivateFontFile(path.c_str());
}

// Every installed TrueType and OpenType file, shipped by a game, registers
// every face it holds: honest fonts, CJK ones included, stay within the
// ceilings of a face's character map.
TEST_F(GameFontFaces, InstalledFontsShippedByAGameAreRegistered) {
    TempFolder folder;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".ttf" && ext != ".otf" && ext != ".ttc")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const std::string path = folder.Write(std::to_string(files++) + ext, bytes);
        const int faces = Fnt_AddPrivateFontFile(path.c_str());
        EXPECT_GE(faces, 1) << entry.path();
        if (faces >= 1) Fnt_RemovePrivateFontFile(path.c_str());
    }
    EXPECT_GT(files, 0);
}

// The pixels of text in faces of the original platform that IPA's faces
// stand in for, and in installed faces (Misaki's of a strike of 8 pixels),
// one line per name and size (for comparing two builds).
TEST_F(GameFontFaces, DISABLED_PrintStandInPixels) {
    const char* out = std::getenv("FONT_REVIEW_OUT");
    std::FILE* file = std::fopen(out ? out : "/dev/stdout", "w");
    ASSERT_NE(file, nullptr);
    for (const char* name :
         {"MS Gothic", "ＭＳ ゴシック", "MS PGothic", "MS Mincho", "ＭＳ 明朝", "MS PMincho", "Meiryo",
          "Unknown Face", "", "DejaVu Sans", "DejaVu Serif", "VL Gothic", "MisakiGothic", "MisakiMincho"})
        for (int size : {8, 9, 11, 12, 16, 18, 20, 22, 24, 26, 32, 48})
            for (int thickness : {5, 8})
                for (int type : {0, 1, 2, 3}) {
                    const KitHandle font = Fnt_CreateHandle(name, size, thickness, type);
                    const std::string text = "勇者はAbgjy「漢字」の村に着いた。123";
                    const TextInk ink = MeasureTextInk(font, text);
                    // And in red over grey pixels of the caller's.
                    std::vector<uint32_t> over(256 * 64, 0xFF404040u);
                    Fnt_DrawStringToPixels(over.data(), 256, 64, 4, 4, text, 0xFFFF0000u, font);
                    uint64_t hash = 1469598103934665603ull;
                    for (const std::vector<uint32_t>& pixels : {std::cref(ink.pixels), std::cref(over)})
                        for (uint32_t p : pixels)
                            hash = (hash ^ p) * 1099511628211ull;
                    std::fprintf(file, "%s %d %d %d width %d rows %d..%d hash %016llx\n", name, size,
                                 thickness, type, ink.width, ink.top, ink.bottom,
                                 static_cast<unsigned long long>(hash));
                    Fnt_DeleteHandle(font);
                }
    std::fclose(file);
}

}  // namespace
