// An environment variable set or unset for the life of the object; the value
// it had before comes back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ScopedEnvironment {
  public:
    // value: what the variable holds meanwhile; none unsets it.
    ScopedEnvironment(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) saved_ = old;
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ~ScopedEnvironment() {
        if (saved_)
            ::setenv(name_.c_str(), saved_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Variables in a started program's form ("NAME=value", or "NAME" alone for one
// unset) set in this process for the life of the object.
class ScopedVariables {
  public:
    explicit ScopedVariables(const std::vector<std::string>& variables) {
        for (const std::string& v : variables) {
            const size_t equals = v.find('=');
            if (equals == std::string::npos)
                set_.push_back(std::make_unique<ScopedEnvironment>(v, std::nullopt));
            else
                set_.push_back(std::make_unique<ScopedEnvironment>(v.substr(0, equals), v.substr(equals + 1)));
        }
    }
    // Last first, so that a variable named twice gets back the value it had before.
    ~ScopedVariables() {
        while (!set_.empty())
            set_.pop_back();
    }
    ScopedVariables(const ScopedVariables&) = delete;
    ScopedVariables& operator=(const ScopedVariables&) = delete;

  private:
    std::vector<std::unique_ptr<ScopedEnvironment>> set_;
};
