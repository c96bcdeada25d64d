#pragma once
// Settings of one device kept in the roaming profile, and the name of this device.

#include <string>

class DeviceProfileData {
public:
    bool AreHapticsEnabled() const { return areHapticsEnabled; }
    void SetAreHapticsEnabled(bool value) { areHapticsEnabled = value; }

private:
    bool areHapticsEnabled = true;
};

class Device {
public:
    // This device's identifier in saved games and the key of its entry in the profile: "default" in this build.
    static const std::string& Id() {
        static const std::string deviceId = "default";
        return deviceId;
    }
};
