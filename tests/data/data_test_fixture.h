// A headless platform over a fresh game folder, with the data folder
// pointing into it; the error log lies there too.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/paths.h"
#include "base/text_encoding.h"
#include "data/data_reader.h"
#include "platform/headless/headless.h"
#include "platform/window/message_box.h"
#include "shell/engine_globals.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"

class DataFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameFolder = folder_.Path();
        DataPath = folder_ / "Data/";
        DataFolderName = folder_ / "Data/";
        platform::Headless_ClearMessageBoxes();
    }

    // Writes a file under the data folder; returns its full path.
    std::string WriteData(const std::string& relative, const std::vector<uint8_t>& bytes) {
        return folder_.Write("Data/" + relative, bytes);
    }
    static const std::vector<platform::HeadlessMessageBox>& Boxes() {
        return platform::Headless_MessageBoxes();
    }
    // As a new run begins: no box shown yet, so a box of a cause seen before comes again.
    static void ForgetBoxes() {
        platform::Headless_ClearMessageBoxes();
        ShownMessageBoxes.clear();
    }

    TempFolder folder_;
    HeadlessPlatform platform_;
};
