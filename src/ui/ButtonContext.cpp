#include "ui/ButtonContext.h"

#include <algorithm>

namespace {
std::vector<KeyCode>& Handled() {
    static std::vector<KeyCode> keys = [] {
        std::vector<KeyCode> v;
        v.reserve(16);
        return v;
    }();
    return keys;
}
} // namespace

void ButtonContext::MarkHandled(KeyCode key) {
    if (!IsHandled(key)) {
        Handled().push_back(key);
    }
}

bool ButtonContext::IsHandled(KeyCode key) {
    const auto& keys = Handled();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void ButtonContext::ClearHandledKeys() {
    Handled().clear();
}

std::size_t ButtonContext::HandledCount() {
    return Handled().size();
}
