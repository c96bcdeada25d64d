#include "audio/ATWKFilter.h"

#include "base/Format.h"

namespace Tonwerk {

const TWKControlInterface& ATWKFilter::ControlInterfaceType() const {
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
    if (control.Range) {
        Range = control.Range;
    } else {
        IsGroupToggle = control.ToggleGroup.has_value();
    }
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
    GroupToggleState = value;
}

} // namespace Tonwerk
