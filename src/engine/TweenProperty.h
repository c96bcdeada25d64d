#pragma once
// One tweened property: how to read its start value and write each step, bound to setter functions (no names,
// no reflection). Values are interpolated without clamping, so curves that overshoot (back, elastic) overshoot
// the value too. Works for float, Vector2 and Color, or any type with a + (b - a) * float.

#include "engine/Color.h"
#include "engine/Vector2.h"

#include <functional>
#include <utility>

class TweenProperty {
public:
    enum class Phase { Begin, Step, End };

    TweenProperty() = default;

    // From the value read when the tween begins (after its delay) to `to`; with `relative`, to the start
    // value + `to`.
    template <typename T>
    static TweenProperty To(std::function<T()> get, std::function<void(T)> set, T to, bool relative = false) {
        return TweenProperty([get = std::move(get), set = std::move(set), to, relative, start = T(),
                              end = T()](Phase phase, float eased) mutable {
            if (phase == Phase::Begin) {
                start = get();
                end = relative ? start + to : to;
            } else if (phase == Phase::Step) {
                set(start + (end - start) * eased);
            } else {
                set(end);
            }
        });
    }

    // From `from` to `to` whatever the value was.
    template <typename T> static TweenProperty FromTo(std::function<void(T)> set, T from, T to) {
        return TweenProperty([set = std::move(set), from, to](Phase phase, float eased) {
            if (phase == Phase::Begin) {
                set(from);
            } else if (phase == Phase::Step) {
                set(from + (to - from) * eased);
            } else {
                set(to);
            }
        });
    }

    // Bound to an object's getter and setter, e.g. Member(node, &Node::Scale, &Node::SetScale, 2.0f). The
    // object is touched only while the tween's target is alive; make the object (or its owner) the target.
    template <typename Obj, typename T>
    static TweenProperty Member(Obj* object, T (Obj::*get)() const, void (Obj::*set)(T), T to, bool relative = false) {
        return To<T>([object, get] { return (object->*get)(); }, [object, set](T v) { (object->*set)(v); }, to,
                     relative);
    }

    // Reads the start value (and writes it, for FromTo).
    void Begin() { Run(Phase::Begin, 0.0f); }
    // Writes the value at eased progress (0 start, 1 end; may leave 0..1).
    void Step(float eased) { Run(Phase::Step, eased); }
    // Writes the exact end value.
    void End() { Run(Phase::End, 1.0f); }

private:
    explicit TweenProperty(std::function<void(Phase, float)> body) : run(std::move(body)) {}
    void Run(Phase phase, float eased) {
        if (run) {
            run(phase, eased);
        }
    }

    std::function<void(Phase, float)> run;
};
