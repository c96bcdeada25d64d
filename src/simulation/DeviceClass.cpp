/*
 * Holds one process-wide flag that the getter and setter share.
 */
#include "simulation/DeviceClass.h"

namespace {
bool isPhone = true;
}

bool SimulationDevice::IsPhone() {
    return isPhone;
}

void SimulationDevice::SetIsPhone(bool value) {
    isPhone = value;
}
