#pragma once
// What a tip's bubble points at (a station, a link or an end bar): told when a bubble anchored to it shows and
// when it hides, so that it draws itself above the tips' shade.

// A bubble holds its anchor weakly, through AnchorWatch: an anchor that has gone is never told again.

#include "engine/LifeToken.h"

class IMessageAnchor {
public:
    virtual ~IMessageAnchor() = default;
    virtual void OnMessageShow() = 0;
    virtual void OnMessageHide() = 0;
    virtual LifeWatch AnchorWatch() const = 0;
};
