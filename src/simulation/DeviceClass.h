#pragma once
// Whether the device is phone-class (stations show fewer passenger columns and limit their visible rows).
// The application sets it once it has classified the device; phone until then, as the edition starts.

namespace SimulationDevice {
bool IsPhone();
void SetIsPhone(bool value);
} // namespace SimulationDevice
