#pragma once
// Bindings of a setting to a member of an object by name, for an inspector: a path of member names ("a.b.c"), each
// a property (through its getter and setter, so that a setter's side effects run) or else a field, and an
// optional bool field that says whether the setting is shown. Types make their members known once through
// `TWKMemberTable::Register`; a path through an unknown member is refused when the binding is made.

#include <any>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace Tonwerk {

struct TWKMember {
    std::string Name;
    bool IsField = false;
    std::type_index Type;     // the member's own type (for the next step of a path)
    std::function<std::any(void* owner)> Get;
    std::function<void(void* owner, const std::any& value)> Set; // empty for a read-only member
    std::function<void*(void* owner)> Address;                  // the member object, for a path that goes on
};

class TWKMemberTable {
public:
    static void Register(std::type_index type, TWKMember member);
    // Properties first (as a property of a name wins over a field of it), then fields; null when none.
    static const TWKMember* Find(std::type_index type, const std::string& name);
};

class BindedValueProperty {
public:
    // Throws std::invalid_argument for a path or toggle field that the type does not have.
    BindedValueProperty(const std::string& propertyPath, std::type_index outerType, const std::string& toggleField = "");
    virtual ~BindedValueProperty() = default;

    // The object that holds the last member of the path.
    void* GetTargetObj(void* outerObj) const;
    std::any GetValue(void* owner) const;
    virtual void SetValue(void* owner, const std::any& value) const;
    // True without a toggle field, else the toggle's value on `owner`.
    bool CheckToggle(void* owner) const;
    const std::vector<std::string>& PathComponents() const { return pathComponents; }
    const std::vector<bool>& FieldFlags() const { return fieldFlags; }

private:
    std::vector<const TWKMember*> memberInfos;
    std::vector<bool> fieldFlags;
    std::vector<std::string> pathComponents;
    const TWKMember* toggleInfo = nullptr;
};

struct BindedBoolProperty final : BindedValueProperty {
    using BindedValueProperty::BindedValueProperty;
};
struct BindedIntProperty final : BindedValueProperty {
    using BindedValueProperty::BindedValueProperty;
};
struct BindedFloatProperty final : BindedValueProperty {
    using BindedValueProperty::BindedValueProperty;
};
struct BindedObjectProperty final : BindedValueProperty {
    using BindedValueProperty::BindedValueProperty;
};
// Edited as a float, written widened to double.
struct BindedDoubleProperty final : BindedValueProperty {
    using BindedValueProperty::BindedValueProperty;
    void SetValue(void* owner, const std::any& value) const override;
};

} // namespace Tonwerk
