/*
 * Keeps one table of named members per type and resolves dotted paths against it once, when a
 * binding is made. Reads and writes then walk the resolved members from an outer object to the one
 * holding the last member and call its Get or Set. Members must be registered before the binding
 * is constructed, because an unknown name throws there and is not looked up again later.
 */
#include "audio/TWKBindedProperty.h"

#include <map>
#include <mutex>

namespace Tonwerk {

namespace {

struct Tables {
    std::mutex lock;
    std::map<std::type_index, std::vector<TWKMember>> byType;
};

Tables& TheTables() {
    // Built on first use, so a registration during static initialisation works whatever the order
    // of the source files.
    static Tables tables;
    return tables;
}

} // namespace

void TWKMemberTable::Register(std::type_index type, TWKMember member) {
    Tables& tables = TheTables();
    std::lock_guard<std::mutex> guard(tables.lock);
    auto& members = tables.byType[type];
    for (const TWKMember& known : members) {
        if (known.Name == member.Name && known.IsField == member.IsField) {
            return; // registered once
        }
    }
    members.push_back(std::move(member));
}

const TWKMember* TWKMemberTable::Find(std::type_index type, const std::string& name) {
    Tables& tables = TheTables();
    std::lock_guard<std::mutex> guard(tables.lock);
    auto it = tables.byType.find(type);
    if (it == tables.byType.end()) {
        return nullptr;
    }
    for (bool field : {false, true}) {
        for (const TWKMember& member : it->second) {
            if (member.Name == name && member.IsField == field) {
                return &member;
            }
        }
    }
    return nullptr;
}

BindedValueProperty::BindedValueProperty(const std::string& propertyPath, std::type_index outerType,
                                         const std::string& toggleField) {
    std::size_t start = 0;
    // With <= an empty tail counts as a component: "a." gives "a" and "", and the empty name is
    // looked up like the others.
    while (start <= propertyPath.size()) {
        const std::size_t dot = propertyPath.find('.', start);
        pathComponents.push_back(propertyPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    std::type_index current = outerType;
    for (const std::string& name : pathComponents) {
        const TWKMember* member = TWKMemberTable::Find(current, name);
        if (!member) {
            throw std::invalid_argument("No member '" + name + "' on the bound type");
        }
        memberInfos.push_back(member);
        fieldFlags.push_back(member->IsField);
        current = member->Type;
    }
    if (!toggleField.empty()) {
        toggleInfo = TWKMemberTable::Find(outerType, toggleField);
        if (!toggleInfo || !toggleInfo->IsField) {
            throw std::invalid_argument("No toggle field '" + toggleField + "' on the bound type");
        }
    }
}

void* BindedValueProperty::GetTargetObj(void* outerObj) const {
    void* target = outerObj;
    // Stops one short of the last member: for "a.b.c" it takes the address of a, then of b, and
    // returns the object holding c. A null address ends the walk.
    for (std::size_t i = 0; i + 1 < memberInfos.size() && target; ++i) {
        target = memberInfos[i]->Address ? memberInfos[i]->Address(target) : nullptr;
    }
    return target;
}

std::any BindedValueProperty::GetValue(void* owner) const {
    void* target = GetTargetObj(owner);
    return target ? memberInfos.back()->Get(target) : std::any();
}

void BindedValueProperty::SetValue(void* owner, const std::any& value) const {
    void* target = GetTargetObj(owner);
    // A write to a member without a setter, or through a broken path, is dropped silently.
    if (target && memberInfos.back()->Set) {
        memberInfos.back()->Set(target, value);
    }
}

bool BindedValueProperty::CheckToggle(void* owner) const {
    // Read from the outer object itself, not from the end of the path.
    return !toggleInfo || std::any_cast<bool>(toggleInfo->Get(owner));
}

void BindedDoubleProperty::SetValue(void* owner, const std::any& value) const {
    // The any must hold exactly a float; one already holding a double makes any_cast throw.
    BindedValueProperty::SetValue(owner, std::any(static_cast<double>(std::any_cast<float>(value))));
}

} // namespace Tonwerk
