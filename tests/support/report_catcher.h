// Lets ReportError run to its end inside a test: the scene counts as running,
// the panel is acknowledged at the first poll (by setting InputState's
// decideNew, which stays set), and the reports go to an error log in a folder
// of the catcher's own (so paths in them are not cut).
#pragma once

#include <cstdint>
#include <string>

#include "support/temp_folder.h"

class ReportCatcher {
  public:
    ReportCatcher();
    ~ReportCatcher();
    ReportCatcher(const ReportCatcher&) = delete;
    ReportCatcher& operator=(const ReportCatcher&) = delete;

    // Every line reported since the catcher began, as "Game_ErrorLog.txt" holds them.
    std::string Text() const;

  private:
    TempFolder folder_;
    std::string savedGameFolder_;
    int32_t savedSceneIndex_ = 0;
    void (*savedPoll_)() = nullptr;
};
