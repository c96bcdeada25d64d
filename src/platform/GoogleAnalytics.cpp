/*
 * Keeps the first component that wakes as the shared instance and answers false to every event and
 * dispatch.
 */
#include "platform/GoogleAnalytics.h"

GoogleAnalytics* GoogleAnalytics::instance = nullptr;

GoogleAnalytics::~GoogleAnalytics() {
    // A refused duplicate is destroyed too, and must leave the recorded instance in place.
    if (instance == this) {
        instance = nullptr;
    }
}

bool GoogleAnalytics::Awake() {
    if (instance != nullptr && instance != this) {
        return false;
    }
    instance = this;
    return true;
}

bool GoogleAnalytics::Event(const std::string&, const std::string&, const std::string&, int) {
    return false;
}

bool GoogleAnalytics::Dispatch(const std::string&) {
    return false;
}
