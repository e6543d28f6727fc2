// Starts the platform headless with the virtual clock for one test, and ends it.
#pragma once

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
