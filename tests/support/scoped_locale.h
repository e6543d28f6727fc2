// The locale environment for one test, as a player's session sets it; the
// one before it comes back afterwards.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

class ScopedLocale {
  public:
    // lang: the value of LANG, with LC_ALL and LC_MESSAGES unset.
    explicit ScopedLocale(const char* lang) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? value : "", value != nullptr});
            unsetenv(name);
        }
        setenv("LANG", lang, 1);
    }
    ~ScopedLocale() {
        for (const Saved& s : saved_)
            s.set ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

  private:
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved_;
};
