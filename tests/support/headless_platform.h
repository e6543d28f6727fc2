// Starts the platform headless with the virtual clock for one test, and ends it.
#pragma once

#include <cmath>

class HeadlessPlatform {
  public:
    HeadlessPlatform();
    ~HeadlessPlatform();
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;
    bool Started() const { return started_; }

  private:
    bool started_ = false;
};

// Pulls frames of the mix and gives their root mean square (both channels).
float PullMixRms(int frames);

// A game pad's device axis value that reads back as r (-1000 to 1000)
// without a dead zone.
inline int DeviceAxis(int r) {
    return static_cast<int>(std::lround(r * 32.767));
}
