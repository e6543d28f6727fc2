// Fresh engine state for each test of the variable store and the databases,
// with the reports of the subsystem collected instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/database_writer.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"

struct CollectedReport {
    std::string line1, line2, line3;
};

class VariablesTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the databases into the temp game folder and loads them as the
    // reset loop does (LoadDatabases, BuildDatabaseNameTables, a fresh store).
    void LoadGame(const SmallGameDatabases& databases = MakeSmallGameDatabases());
    // Reports collected since the last call, then forgotten.
    std::vector<CollectedReport> TakeReports();

    TempFolder folder;
    std::unique_ptr<HeadlessPlatform> platform;
    std::vector<CollectedReport> reports;
};
