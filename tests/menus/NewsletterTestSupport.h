#pragma once
// Waiting for the newsletter sign-ups a test started, as the game would: a step at a time.

#include "menus/NewsletterSignup.h"

#include <chrono>
#include <thread>

// Runs `step` (a frame of the application, or the service's own update) until no sign-up is in flight, for at
// most 30 s, letting the test's server run between steps; whether none is left.
template <typename Step> bool StepUntilAnswered(Step step) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (NewsletterSignup::Instance().InFlight() > 0 && std::chrono::steady_clock::now() < giveUp) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return NewsletterSignup::Instance().InFlight() == 0;
}
