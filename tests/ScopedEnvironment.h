#pragma once
// An environment setting put back as it was when the guard goes (set again, or unset); with a value, the setting
// holds that value meanwhile. Settings the application reads at start (QUELMIR_PLATFORM, QUELMIR_API_HOST) are
// set this way before it starts.

#include <cstdlib>
#include <string>
#include <utility>

class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::string key) : name(std::move(key)), had(std::getenv(name.c_str()) != nullptr) {
        if (had) {
            saved = std::getenv(name.c_str());
        }
    }
    ScopedEnvironment(std::string key, const std::string& value) : ScopedEnvironment(std::move(key)) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (had) {
            ::setenv(name.c_str(), saved.c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name;
    bool had = false;
    std::string saved;
};
