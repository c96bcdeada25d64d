#pragma once
// The key under which the profile records that the player has seen the help pages. The profile never reports it
// as required, so the help buttons that would bounce until then stay still; entering either help screen records
// it as seen. As a tip it shows nothing and lives for ever.

#include "ingame/Tip.h"

class FAQTip : public Tip {
public:
    static constexpr const char* Type = "FAQTip";

    bool Update(const TimeInterval&) override { return true; }
};
