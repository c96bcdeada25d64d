#pragma once
// Tweens run one after another; what is left of a frame when one ends goes to the next. A member that ends
// early (its target gone, or stopped) hands on straight away.

#include "engine/PropertyTween.h"
#include "engine/TweenBase.h"

#include <memory>
#include <vector>

class TweenChain final : public TweenBase {
public:
    TweenChain& Append(std::shared_ptr<TweenBase> tween);
    TweenChain& Append(float duration, TweenConfig config) {
        return Append(std::make_shared<PropertyTween>(duration, std::move(config)));
    }
    // A pause of `seconds` between the members around it.
    TweenChain& AppendDelay(float seconds);

    std::size_t Count() const { return members.size(); }
    void StopTweensOf(const void* key) override;

protected:
    float Step(float dt) override;

private:
    std::vector<std::shared_ptr<TweenBase>> members;
    std::size_t current = 0;
};
