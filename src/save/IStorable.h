#pragma once
// A record that cloud storage keeps: the copy changed last wins where two copies differ.

#include "save/ProfileTime.h"

class IStorable {
public:
    virtual ~IStorable() = default;

    virtual ProfileTime::Ticks UtcTimestamp() const = 0;
    virtual void SetUtcTimestamp(ProfileTime::Ticks value) = 0;
    // An authoritative copy keeps its own stored members when another copy is merged into it.
    virtual bool IsAuthoritative() const = 0;
    virtual void SetIsAuthoritative(bool value) = 0;
};
