#pragma once
// The screen that gives an anti-addiction sub-profile its look: the front end prepares it for the active
// sub-profile before switching to it. The screen itself is the China edition's.

class IAaProfileSetup {
public:
    virtual ~IAaProfileSetup() = default;
    virtual void SetupForProfile() = 0;
};
