#include <gtest/gtest.h>

#include <filesystem>

#include "base/error_report.h"
#include "base/paths.h"
#include "support/temp_folder.h"

namespace {

TEST(ErrorLog, AppendsLinesWithCrLfAndIsRemoved) {
    TempFolder game;
    GameFolder = game.Path();
    AppendErrorLog("一行目");
    AppendErrorLog("--------------------");
    EXPECT_EQ(game.Read("Game_ErrorLog.txt"), "一行目\r\n--------------------\r\n");
    // Line breaks inside a text end in one CR LF too.
    AppendErrorLog("a\nb\r\nc");
    EXPECT_EQ(game.Read("Game_ErrorLog.txt"), "一行目\r\n--------------------\r\na\r\nb\r\nc\r\n");
    RemoveErrorLog();
    EXPECT_FALSE(game.Exists("Game_ErrorLog.txt"));
    RemoveErrorLog();  // a missing file is no error
}

}  // namespace
