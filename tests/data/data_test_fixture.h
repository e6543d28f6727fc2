// A headless platform over a fresh game folder, with the globals the data
// loaders read set to point into it and restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/paths.h"
#include "base/text_encoding.h"
#include "data/data_reader.h"
#include "platform/headless.h"
#include "shell/engine_globals.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"

class DataFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = {DataPath, DataFolderName, CodePageIndex, LanguageIndex, EngineVersion};
        DataPath = folder_ / "Data/";
        DataFolderName = folder_ / "Data/";
        CodePageIndex = 1;
        LanguageIndex = 0;
        platform::Headless_ClearMessageBoxes();
    }
    void TearDown() override {
        DataPath = saved_.dataPath;
        DataFolderName = saved_.dataFolderName;
        CodePageIndex = saved_.codePageIndex;
        LanguageIndex = saved_.languageIndex;
        EngineVersion = saved_.engineVersion;
        DataReader::Release();
    }

    // Writes a file under the data folder; returns its full path.
    std::string WriteData(const std::string& relative, const std::vector<uint8_t>& bytes) {
        return folder_.Write("Data/" + relative, bytes);
    }
    static const std::vector<platform::HeadlessMessageBox>& Boxes() {
        return platform::Headless_MessageBoxes();
    }

    TempFolder folder_;
    HeadlessPlatform platform_;

  private:
    struct Saved {
        std::string dataPath;
        std::string dataFolderName;
        int32_t codePageIndex;
        int32_t languageIndex;
        int32_t engineVersion;
    } saved_;
};
