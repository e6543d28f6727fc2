// A test of the built Game: skipped where the executable is not built beside
// the tests. Apart from game_process.h, whose functions need no test framework.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/game_process.h"

class GameProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        executable = BuiltGame();
        if (executable.empty()) GTEST_SKIP() << "the Game executable is not built";
    }

    std::string executable;
};
