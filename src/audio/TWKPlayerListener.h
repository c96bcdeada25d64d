#pragma once
// Called by a player on the audio thread at the start (will-mix) and the end (did-mix) of every output buffer.

namespace Tonwerk {

class ITWKPlayerListener {
public:
    virtual ~ITWKPlayerListener() = default;
    virtual void PlayerWillMix() {}
    virtual void PlayerDidMix() {}
};

} // namespace Tonwerk
