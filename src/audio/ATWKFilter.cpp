/*
 * Serves editing interfaces with two things: snapshots of a filter's controls, and a registry that
 * leads from display names to factories and from types to names. A FilterProperty reads its
 * control once, when it is made; later edits go through the table row's Set function to the
 * filter, and a change made elsewhere shows only after GetFilterProperties is called again. The
 * registry is one shared object that holds the built-in kinds from its first use, whichever
 * function asks first.
 */
#include "audio/ATWKFilter.h"

#include "audio/TWKBiQuad.h"
#include "audio/TWKEffects.h"
#include "audio/TWKGainFilter.h"
#include "base/Format.h"

#include <stdexcept>

namespace Tonwerk {

const TWKControlInterface& ATWKFilter::ControlInterfaceType() const {
    // Static because the caller gets a reference; with this empty table GetFilterProperties
    // returns an empty list.
    static const TWKControlInterface none{"ATWKFilter", {}};
    return none;
}

std::vector<ATWKFilter::FilterProperty> ATWKFilter::GetFilterProperties() {
    std::vector<FilterProperty> properties;
    const TWKControlInterface& controls = ControlInterfaceType();
    properties.reserve(controls.Controls.size());
    for (const TWKFilterControl& control : controls.Controls) {
        properties.emplace_back(*this, control);
    }
    return properties;
}

ATWKFilter::FilterProperty::FilterProperty(ATWKFilter& owner, const TWKFilterControl& control)
    : Property(&control), Filter(&owner) {
    // A range takes precedence: a control with both a range and a toggle group is not marked as a
    // group toggle.
    if (control.Range) {
        Range = control.Range;
    } else {
        IsGroupToggle = control.ToggleGroup.has_value();
    }
    // A row without a Get function starts at 0, or at false for a Bool. Only the field that fits
    // the kind is filled, so CurrentValue stays 0 for a Bool.
    const double value = control.Get ? control.Get(owner) : 0.0;
    if (control.Type == TWKFilterControl::Kind::Bool) {
        GroupToggleState = value != 0.0;
    } else {
        CurrentValue = static_cast<float>(value);
    }
    MakeLabel();
}

void ATWKFilter::FilterProperty::MakeLabel() {
    if (Property->Type == TWKFilterControl::Kind::Bool) {
        LabelString = std::string(Property->Name);
    } else {
        LabelString = std::string(Property->Name) + ": " + Veldra::FormatV("{0:0.00}", CurrentValue);
    }
}

void ATWKFilter::FilterProperty::SetValue(float value) {
    // An unchanged value does not reach the filter's setter again, and a Bool is left to
    // SetToggleValue. Other values are passed on as given: Range is not enforced here.
    if (value == CurrentValue || Property->Type == TWKFilterControl::Kind::Bool) {
        return;
    }
    CurrentValue = value;
    if (Property->Set) {
        Property->Set(*Filter, value);
    }
    MakeLabel();
}

void ATWKFilter::FilterProperty::SetToggleValue(bool value) {
    if (value == GroupToggleState || Property->Type != TWKFilterControl::Kind::Bool) {
        return;
    }
    if (Property->Set) {
        Property->Set(*Filter, value ? 1.0 : 0.0);
    }
    // No new label is needed, since a Bool's label is its name alone.
    GroupToggleState = value;
}

// --- the registry of filter kinds ---

namespace {

struct Registration {
    std::string Name;
    ATWKMonoFilter::FilterType Type;
};

struct Registry {
    std::vector<Registration> entries;
    std::vector<std::string> names; // cache of the names in order; rebuilt after a registration
    bool namesValid = false;

    void Add(const std::string& name, ATWKMonoFilter::FilterType type) {
        for (const Registration& entry : entries) {
            // Name and type must both be new, which keeps the lookups unambiguous in both
            // directions.
            if (entry.Name == name || entry.Type.Type == type.Type) {
                throw std::invalid_argument("A filter named '" + name + "' or of its type is registered already");
            }
        }
        entries.push_back({name, type});
        namesValid = false;
    }
};

template <class Filter> void AddBuiltIn(Registry& registry) {
    registry.Add(Filter::RegistryName, ATWKMonoFilter::TypeOf<Filter>());
}

Registry& TheRegistry() {
    // Filled through a local object, not through RegisterMonoFilter, which would enter TheRegistry
    // again while its static is still being initialised. The order of these calls is the order in
    // which GetAllFilterNames lists the kinds.
    static Registry registry = [] {
        Registry made;
        AddBuiltIn<TWKLowPassFilter>(made);
        AddBuiltIn<TWKHighPassFilter>(made);
        AddBuiltIn<TWKNotchFilter>(made);
        AddBuiltIn<TWKPeakFilter>(made);
        AddBuiltIn<TWKLowShelfFilter>(made);
        AddBuiltIn<TWKHighShelfFilter>(made);
        AddBuiltIn<TWKDelay>(made);
        AddBuiltIn<TWKDistortion>(made);
        AddBuiltIn<TWKLFO>(made);
        AddBuiltIn<TWKSonvelDistortion>(made);
        AddBuiltIn<TWKSonvelSaturator>(made);
        AddBuiltIn<TWKSonvelSimpleDelay>(made);
        AddBuiltIn<TWKGainFilter>(made);
        return made;
    }();
    return registry;
}

} // namespace

void ATWKMonoFilter::RegisterMonoFilter(const std::string& filterName, FilterType filterType) {
    TheRegistry().Add(filterName, filterType);
}

std::optional<std::string> ATWKMonoFilter::FilterNameForType(std::type_index type) {
    for (const Registration& entry : TheRegistry().entries) {
        if (entry.Type.Type == type) {
            return entry.Name;
        }
    }
    return std::nullopt;
}

std::optional<ATWKMonoFilter::FilterType> ATWKMonoFilter::FilterTyperForName(std::string_view filterName) {
    for (const Registration& entry : TheRegistry().entries) {
        if (entry.Name == filterName) {
            return entry.Type;
        }
    }
    return std::nullopt;
}

// The reference leads to the registry's own cache, which the first call after a registration
// clears and refills; copy the list to keep it across one.
const std::vector<std::string>& ATWKMonoFilter::GetAllFilterNames() {
    Registry& registry = TheRegistry();
    if (!registry.namesValid) {
        registry.names.clear();
        for (const Registration& entry : registry.entries) {
            registry.names.push_back(entry.Name);
        }
        registry.namesValid = true;
    }
    return registry.names;
}

} // namespace Tonwerk
