#pragma once
// Tweens that run side by side, each starting at its own offset (seconds from the start of the flow). The
// flow ends when the last of them has ended.

#include "engine/PropertyTween.h"
#include "engine/TweenBase.h"

#include <memory>
#include <vector>

class TweenFlow final : public TweenBase {
public:
    TweenFlow& Insert(float startOffset, std::shared_ptr<TweenBase> tween);
    TweenFlow& Insert(float startOffset, float duration, TweenConfig config) {
        return Insert(startOffset, std::make_shared<PropertyTween>(duration, std::move(config)));
    }

    std::size_t Count() const { return members.size(); }
    void StopTweensOf(const void* key) override;

protected:
    float Step(float dt) override;

private:
    struct Member {
        float startOffset;
        std::shared_ptr<TweenBase> tween;
        bool done;
    };
    std::vector<Member> members;
    float elapsed = 0.0f;
};
