#pragma once
// What the Android platform's leaderboard requests need of the publisher's bridge (which stands above the
// platform folder and installs an implementation): the device id the publisher knows the player by, the
// player's nickname (and a way to ask the player for one) and the distribution channel. Main thread only.

#include <functional>
#include <string>

class IPublisherIdentity {
public:
    virtual ~IPublisherIdentity() = default;
    // The publisher's device id; empty when it gives none.
    virtual std::string DeviceId() = 0;
    // The chosen nickname, "defaultNameErr" while none has been chosen.
    virtual std::string Nickname() = 0;
    // The channel id, never empty.
    virtual std::string Channel() = 0;
    // Asks the player for a nickname when none is chosen (Platform::RequestNickname says how `done` is heard).
    virtual void RequestNickname(std::function<void(const std::string& nickname)> done) = 0;
};
