// The locale environment for one test, as a player's session sets it; the
// one before it comes back afterwards.
#pragma once

#include <optional>

#include "support/scoped_environment.h"

class ScopedLocale {
  public:
    // lang: the value of LANG, with LC_ALL and LC_MESSAGES unset.
    explicit ScopedLocale(const char* lang) : lang_("LANG", lang) {}

  private:
    ScopedEnvironment all_{"LC_ALL", std::nullopt};
    ScopedEnvironment messages_{"LC_MESSAGES", std::nullopt};
    ScopedEnvironment lang_;
};
