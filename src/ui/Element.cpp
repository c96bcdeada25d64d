/*
 * Supplies the default hooks, the interface sounds and the printable type name that widgets
 * inherit.
 */
#include "ui/Element.h"

#include "content/GameScreen.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

void Element::SetIsLocked(bool value) {
    isLocked = value;
    HandleLockChanged();
}

void Element::HandleThemeChanged(const Theme*) {}

void Element::HandleLockChanged() {}

void Element::ScheduleUIEvent(UIEventType type) const {
    AudioSystem::Active().ScheduleEvent(
        AudioEvent::CreateUIEvent(type, AudioProfile(), nullptr, -1.0f, GameScreen::None, false));
}

std::string Element::ToString() const {
    // Element is polymorphic, so this names the derived class of the object, not Element.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler returns a malloc buffer, hence the free deleter; if it fails, the raw type
    // name is printed instead.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return std::string("[Element: Type=") + (status == 0 && readable ? readable.get() : mangled) + "]";
}
