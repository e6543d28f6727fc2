// Fresh engine state for the tests of text codes and of the string, file,
// key, debug and database commands: the small game's databases loaded as the
// reset loop loads them, a fresh variable store, the script world connected
// as at start-up, and the reports written to the catcher's error log (whose
// folder is the game folder).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "support/database_writer.h"
#include "support/headless_platform.h"
#include "support/report_catcher.h"
#include "support/temp_folder.h"

// Variable call IDs of normal variable 0 and string variable 0.
constexpr int32_t kVar0 = 2000000;
constexpr int32_t kString0 = 3000000;

// A byte string from byte values.
std::string Bytes(std::initializer_list<int> values);

class CodesTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the databases and loads them with a fresh variable store.
    void LoadGame(const SmallGameDatabases& databases = MakeSmallGameDatabases());
    // Reports made since the last call, counted by their separator lines.
    int TakeReportCount();
    // The error log's text since the last TakeReport* call.
    std::string TakeReportText();

    // The bytes of a file, or "<missing>".
    static std::string ReadFileText(const std::string& path);

    TempFolder folder;  // holds the data folder
    std::unique_ptr<HeadlessPlatform> platform;
    std::unique_ptr<ReportCatcher> catcher;
    size_t reportTextSeen = 0;
};
