#pragma once
// The class-wide pools of engine-object layers that instanced sprites take on joining a stage and give back on
// leaving it. A pooled layer made on another device (a test swapped it) is dropped rather than reused.

#include "engine/GraphicsDevice.h"

#include <memory>
#include <vector>

// A layer of `device` from `pool`, or a new one; `Layer` is made from the device and answers `DevicePtr()`.
template <typename Layer>
std::unique_ptr<Layer> TakePooledLayer(std::vector<std::unique_ptr<Layer>>& pool,
                                       const std::shared_ptr<IGraphicsDevice>& device) {
    while (!pool.empty()) {
        std::unique_ptr<Layer> pooled = std::move(pool.back());
        pool.pop_back();
        if (pooled->DevicePtr() == device) {
            return pooled;
        }
    }
    return std::make_unique<Layer>(device);
}
