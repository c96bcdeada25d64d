#include "platform/Platform.h"

#include "base/Debug.h"

#include <cstdlib>

Platform* Platform::instance = nullptr;

Platform::Platform() {
    instance = this;
}

Platform::~Platform() {
    if (instance == this) {
        instance = nullptr;
    }
}

Platform& Platform::Instance() {
    if (!instance) {
        // Code that runs before the application made its platform (tools, tests) gets one without services.
        static Platform fallback;
        if (!instance) {
            instance = &fallback;
        }
    }
    return *instance;
}

void Platform::SetRichPresenceString(const std::string& location, bool, const std::string&, int) {
    richPresenceLocation = location;
}

Vector2 Platform::GetSafeAreaOffset(CardinalDirection) const {
    return Vector2::Zero();
}

std::vector<std::string> Platform::GetUgcPaths() {
    return {};
}
