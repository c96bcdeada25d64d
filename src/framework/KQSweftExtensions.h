#pragma once
// Shortcuts on tween configurations.

#include "engine/LifeToken.h"
#include "engine/TweenConfig.h"

#include <functional>
#include <memory>

class KQSweftExtensions {
public:
    // An absolute float-property tween to `propValue`.
    static TweenConfig& floatProp(TweenConfig& config, std::function<float()> get, std::function<void(float)> set,
                                  float propValue) {
        return config.FloatProp(std::move(get), std::move(set), propValue, false);
    }

    // On completion the node leaves its container (RemoveFromContainer), so that a node tweened out
    // disappears for good; nothing happens when the node is already gone. Replaces the completion handler.
    template <typename Node> static TweenConfig& removeWhenComplete(TweenConfig& config, std::weak_ptr<Node> node) {
        return config.OnComplete([node = std::move(node)] {
            if (auto locked = node.lock()) {
                locked->RemoveFromContainer();
            }
        });
    }
    // For a node watched through its life token: `node` is touched only while `watch` is alive.
    template <typename Node> static TweenConfig& removeWhenComplete(TweenConfig& config, Node* node, LifeWatch watch) {
        return config.OnComplete([node, watch = std::move(watch)] {
            if (node != nullptr && watch.IsAlive()) {
                node->RemoveFromContainer();
            }
        });
    }
};
