#pragma once
// Called by a player on the audio thread at the start (will-mix) and the end (did-mix) of every output buffer.

#include <span>

namespace Tonwerk {

class ITWKPlayerListener {
public:
    virtual ~ITWKPlayerListener() = default;
    virtual void PlayerWillMix() {}
    virtual void PlayerDidMix() {}
    // The did-mix call, with the finished interleaved buffer (valid only during the call).
    virtual void PlayerDidMixInto(std::span<float> buffer) {
        (void)buffer;
        PlayerDidMix();
    }
};

} // namespace Tonwerk
