// The cached graphic loader: cuts, the first counts winning, reloads, and
// what it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/size_limits.h"
#include "base/string_utils.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/images/img.h"
#include "state/graphic_cache.h"
#include "support/image_writer.h"
#include "support/screen_game.h"
#include "texts/localized_text.h"

namespace {

uint32_t imagePixel(KitHandle image, int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (Img_ReadPixels(image, &px, &w, &h) != 0 || x >= w || y >= h) return 0xDEADBEEF;
    return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFF;
}

std::vector<uint32_t> twelveColours() {
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < 12; ++i)
        colours.push_back((i * 20) << 16 | (255 - i * 20) << 8 | i);
    return colours;
}

class GraphicCacheTest : public ::testing::Test {
  protected:
    ScreenGame game;
    void SetUp() override {
        game.AddImage("Pic/sheet.tga", 96, 128, BlockPixels(3, 4, 32, 32, twelveColours()));
        game.AddImage("Pic/wide.tga", 100, 10, BlockPixels(2, 1, 50, 10, {kRed, kBlue}));
        game.AddFile("Pic/clip.ogv", {'O', 'g', 'g', 'S', 0, 0, 0});
        game.AddFile("Pic/broken.png", {1, 2, 3, 4});
        game.AddImage("Pic/grown.tga", 4, 4, BlockPixels(1, 1, 4, 4, {kRed}));
        ASSERT_TRUE(game.Start());
    }
};

}  // namespace

TEST_F(GraphicCacheTest, CutsTheImageRowByRowAfterTheWholeImage) {
    ASSERT_TRUE(LoadGraphic(3, 4, 0, "Pic/sheet.tga"));
    const int32_t entry = FindGraphic("Pic/sheet.tga");
    ASSERT_EQ(GraphicHandleCount(entry), 13);
    const std::vector<uint32_t> colours = twelveColours();
    for (int32_t piece = 0; piece < 12; ++piece) {
        const KitHandle h = GraphicHandle(entry, piece + 1);
        int w = 0, hh = 0;
        Img_GetSize(h, &w, &hh);
        EXPECT_EQ(w, 32);
        EXPECT_EQ(hh, 32);
        EXPECT_EQ(imagePixel(h, 5, 7), colours[static_cast<size_t>(piece)]) << piece;
    }
    EXPECT_EQ(GraphicHandle(entry, 13), -1);
    EXPECT_EQ(GraphicHandle(-1, 0), -1);
}

TEST_F(GraphicCacheTest, ASecondLoadKeepsTheFirstCounts) {
    ASSERT_TRUE(LoadGraphic(3, 4, 0, "Pic/sheet.tga"));
    ASSERT_TRUE(LoadGraphic(1, 1, 0, "Pic/sheet.tga"));
    EXPECT_EQ(GraphicHandleCount(FindGraphic("Pic/sheet.tga")), 13);
}

TEST_F(GraphicCacheTest, PieceSizesBecomeCountsThatSetTheCut) {
    ASSERT_TRUE(LoadGraphic(40, 10, 1, "Pic/wide.tga"));
    const int32_t entry = FindGraphic("Pic/wide.tga");
    ASSERT_EQ(GraphicHandleCount(entry), 3);
    int w = 0, h = 0;
    Img_GetSize(GraphicHandle(entry, 2), &w, &h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(imagePixel(GraphicHandle(entry, 2), 0, 0), kBlue);
    // Sizes that no caller passes cut nothing instead of dividing by zero.
    ASSERT_TRUE(LoadGraphic(0, -3, 1, "Pic/sheet.tga"));
    EXPECT_EQ(GraphicHandleCount(FindGraphic("Pic/sheet.tga")), 1);
}

TEST_F(GraphicCacheTest, RefusedFilesAreReportedOnceAndNotCached) {
    EXPECT_FALSE(LoadGraphic(1, 1, 0, ""));
    EXPECT_FALSE(LoadGraphic(1, 1, 0, "Pic/missing.png"));
    EXPECT_FALSE(LoadGraphic(1, 1, 0, "Pic/missing.png"));
    EXPECT_FALSE(LoadGraphic(1, 1, 0, "Pic/clip.ogv"));
    EXPECT_FALSE(LoadGraphic(1, 1, 0, "Pic/broken.png"));
    EXPECT_FALSE(LoadGraphic(1, 1, 0, "C:\\Windows\\x.png"));
    EXPECT_FALSE(LoadGraphic(1, 1, 0, "../../outside.png"));
    EXPECT_TRUE(GraphicCache.entryOfFile.empty());
    const std::string log = game.Reports();
    size_t count = 0;
    for (size_t at = log.find("Pic/missing.png"); at != std::string::npos;
         at = log.find("Pic/missing.png", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
    EXPECT_NE(log.find("Pic/clip.ogv"), std::string::npos);
    // Released, the cache reports a missing file again.
    ReleaseGraphicCache();
    EXPECT_FALSE(LoadGraphic(1, 1, 0, "Pic/missing.png"));
    const std::string after = game.Reports();
    EXPECT_GT(after.rfind("Pic/missing.png"), log.rfind("Pic/missing.png"));
}

TEST_F(GraphicCacheTest, DividedLoadsFillTheListWithoutCaching) {
    std::vector<KitHandle> pieces;
    const KitHandle whole = LoadDividedGraphic(3, 4, &pieces, false, "Pic/sheet.tga");
    ASSERT_GT(whole, 0);
    ASSERT_EQ(pieces.size(), 13u);
    EXPECT_EQ(pieces[0], whole);
    EXPECT_EQ(imagePixel(pieces[12], 0, 0), twelveColours()[11]);
    EXPECT_TRUE(GraphicCache.entryOfFile.empty());
    std::vector<KitHandle> untouched{7};
    EXPECT_GT(LoadDividedGraphic(1, 1, &untouched, false, "Pic/sheet.tga"), 0);
    EXPECT_EQ(untouched, std::vector<KitHandle>{7});
    EXPECT_EQ(LoadDividedGraphic(2, 2, nullptr, true, "Pic/none.png"), -1);
    EXPECT_EQ(game.Reports().find("Pic/none.png"), std::string::npos);
}

TEST_F(GraphicCacheTest, ReloadsKeepOrRemakeTheHandles) {
    ASSERT_TRUE(LoadGraphic(2, 1, 0, "Pic/wide.tga"));
    const int32_t entry = FindGraphic("Pic/wide.tga");
    const KitHandle piece = GraphicHandle(entry, 2);
    game.AddImage("Pic/wide.tga", 100, 10, BlockPixels(2, 1, 50, 10, {kGreen, kWhite}));
    ASSERT_TRUE(ReLoadGraphic(0));
    EXPECT_EQ(GraphicHandle(entry, 2), piece);
    EXPECT_EQ(imagePixel(piece, 1, 1), kWhite);

    game.AddImage("Pic/wide.tga", 100, 10, BlockPixels(2, 1, 50, 10, {kBlack, kRed}));
    ASSERT_TRUE(ReLoadGraphic(1));
    EXPECT_EQ(GraphicHandleCount(entry), 3);
    EXPECT_NE(GraphicHandle(entry, 2), piece);
    EXPECT_EQ(imagePixel(GraphicHandle(entry, 2), 1, 1), kRed);

    std::remove((game.Folder() / "Data/Pic/wide.tga").c_str());
    EXPECT_FALSE(ReLoadGraphic(0));
    ReleaseGraphicCache();
    EXPECT_EQ(FindGraphic("Pic/wide.tga"), -1);
}

// A file that opens but is larger than an image file may be (a hole, past
// what even a 32-bit size holds) is not read: it is one that did not become
// an image, with each loader's report for that, never one that was not found;
// a reload passes it by and goes on.
TEST_F(GraphicCacheTest, AFileTooLargeToBeAnImageIsReportedAsOneThatIsNoImage) {
    const int64_t huge = kMaxImageFileBytes * 3;
    const auto makeHuge = [&](const char* name) {
        game.AddFile(name, {0x89, 'P', 'N', 'G'});
        ASSERT_EQ(::truncate((game.Folder() / (std::string("Data/") + name)).c_str(), huge), 0);
    };
    makeHuge("Pic/huge.png");
    const std::string notFound = LocalizedText("■LoadGraphic error:以下のファイルが見つかりません");

    EXPECT_FALSE(LoadGraphic(1, 1, 0, "Pic/huge.png"));
    EXPECT_TRUE(GraphicCache.entryOfFile.empty());
    std::string log = game.Reports();
    EXPECT_NE(log.find(LocalizedText("【アクセスエラー】ファイルにアクセスできませんでした。 ")),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find(notFound), std::string::npos) << log;

    EXPECT_EQ(LoadDividedGraphic(2, 2, nullptr, false, "Pic/huge.png"), -1);
    log = game.Reports();
    EXPECT_NE(log.find(FormatText(LocalizedText("【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。"),
                                  "Pic/huge.png")),
              std::string::npos)
        << log;
    // The not-found report's own second line.
    EXPECT_EQ(log.find(std::string(LocalizedText("ファイル読み込みエラー")) + "\r\n"), std::string::npos)
        << log;

    // Cached first, then grown past the ceiling: the reload keeps the entry
    // as it was and goes on to the next file.
    ASSERT_TRUE(LoadGraphic(1, 1, 0, "Pic/grown.tga"));
    ASSERT_TRUE(LoadGraphic(1, 1, 0, "Pic/wide.tga"));
    const KitHandle kept = GraphicHandle(FindGraphic("Pic/grown.tga"), 0);
    makeHuge("Pic/grown.tga");
    game.AddImage("Pic/wide.tga", 100, 10, BlockPixels(2, 1, 50, 10, {kGreen, kWhite}));
    EXPECT_TRUE(ReLoadGraphic(0));
    EXPECT_EQ(GraphicHandle(FindGraphic("Pic/grown.tga"), 0), kept);
    EXPECT_EQ(imagePixel(kept, 1, 1), kRed);
    EXPECT_EQ(imagePixel(GraphicHandle(FindGraphic("Pic/wide.tga"), 0), 1, 1), kGreen);
    EXPECT_TRUE(ReLoadGraphic(1));
    EXPECT_EQ(imagePixel(GraphicHandle(FindGraphic("Pic/wide.tga"), 0), 1, 1), kGreen);
    log = game.Reports();
    EXPECT_EQ(log.find("ReLoadGraphic"), std::string::npos) << log;
    EXPECT_EQ(log.find(notFound), std::string::npos) << log;
}

// An image file counts in the budget of images held while it is read and
// decoded: a small image in a 4 MiB file is not read while the budget has
// 2 MiB left, and each loader gives its report of a file that did not become
// an image. With room again it loads, and only its pixels stay counted. Such
// files were once read beside the budget.
TEST_F(GraphicCacheTest, AnImageFileCountsInTheBudgetOfImagesHeldWhileItIsDecoded) {
    std::vector<uint8_t> padded = MakeSolidPng(4, 4, 0xFF3060A0);
    padded.resize(size_t{4} << 20);
    game.AddFile("Pic/padded.png", padded);
    const int64_t before = platform::gfx::HeldImageBytes();
    auto filler = std::make_unique<platform::gfx::PixelVector>();
    filler->reserve(static_cast<size_t>((kMaxHeldImageBytes - before - (int64_t{2} << 20)) / 4));

    EXPECT_FALSE(LoadGraphic(1, 1, 0, "Pic/padded.png"));
    EXPECT_EQ(LoadDividedGraphic(2, 2, nullptr, false, "Pic/padded.png"), -1);
    const std::string log = game.Reports();
    EXPECT_NE(log.find(LocalizedText("【アクセスエラー】ファイルにアクセスできませんでした。 ")),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(FormatText(LocalizedText("【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。"),
                                  "Pic/padded.png")),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find(LocalizedText("■LoadGraphic error:以下のファイルが見つかりません")), std::string::npos)
        << log;
    EXPECT_EQ(platform::gfx::HeldImageBytes(), before + static_cast<int64_t>(filler->capacity() * 4));

    filler.reset();
    ReleaseGraphicCache();
    ASSERT_TRUE(LoadGraphic(1, 1, 0, "Pic/padded.png"));
    EXPECT_EQ(imagePixel(GraphicHandle(FindGraphic("Pic/padded.png"), 0), 1, 1), 0x3060A0u);
    EXPECT_LT(platform::gfx::HeldImageBytes() - before, int64_t{1} << 20);
}
