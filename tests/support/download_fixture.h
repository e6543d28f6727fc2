// A small game started in the harness beside a server on the loopback
// address; frames run until a transfer ends, bounded in frames and real time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "data/common_event.h"
#include "download/game_download.h"
#include "support/game_harness.h"
#include "support/hang_guard.h"
#include "support/loopback_http_server.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

class DownloadGame : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server_.Listening()); }

    // Writes the game with these common events (numbered from 1) and starts it.
    void start(bool testPlay = false, std::vector<CommonEvent> commonEvents = {}) {
        SmallGameOptions game;
        game.commonEvents = std::move(commonEvents);
        WriteSmallGame(folder_.Path(), game);
        // Tests reach only this machine, whatever proxy the environment names.
        folder_.Write("Game.ini", "[DEFAULT]\r\nProxy=NO\r\nProxyPort=\r\n");
        ASSERT_TRUE(
            harness_.Start(testPlay ? std::vector<std::string>{"Test_Of_Main"} : std::vector<std::string>{}));
    }

    // Runs frames until the predicate holds; false when it never did.
    template <class Predicate>
    bool runUntil(Predicate done, int maxFrames = 4000) {
        HangGuard guard(std::chrono::seconds(30));
        for (int frame = 0; frame < maxFrames && guard.Waiting(); ++frame) {
            if (done()) return true;
            harness_.RunFrames(1);
            // The transfer runs in real time while the frames run on the virtual clock.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }

    bool runUntilIdle() {
        return runUntil([] { return !CurrentDownload.Running; });
    }

    std::string errorLog() const {
        return folder_.Exists("Game_ErrorLog.txt") ? folder_.Read("Game_ErrorLog.txt") : std::string();
    }

    // Any temporary file in the game folder, or the size of the first one found.
    bool temporaryFilesLeft() const { return temporaryFileBytes() >= 0; }
    int64_t temporaryFileBytes() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path(), ec)) {
            const std::string name = entry.path().filename().string();
            const bool temporary = name.find("_tmp") != std::string::npos ||
                                   (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0);
            if (temporary && entry.is_regular_file(ec)) return static_cast<int64_t>(entry.file_size(ec));
        }
        return -1;
    }

    TempFolder folder_;
    LoopbackHttpServer server_;
    GameHarness harness_{folder_.Path()};
};
