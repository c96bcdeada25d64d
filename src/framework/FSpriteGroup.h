#pragma once
// A container that owns the nodes it shows: a shape of several colours handed out as one node (the parts at
// its origin in part order). The parts go with the group.

#include "framework/FContainer.h"

#include <memory>
#include <vector>

class FSpriteGroup : public FContainer {
public:
    FSpriteGroup() = default;
    ~FSpriteGroup() override { RemoveAllChildren(); }

    // Adds the node as the last child and keeps it.
    template <typename T> T* Adopt(std::unique_ptr<T> node) {
        T* raw = node.get();
        AddChild(raw);
        parts.push_back(std::move(node));
        return raw;
    }
    int PartCount() const { return static_cast<int>(parts.size()); }
    FNode* Part(int index) const { return parts.at(static_cast<std::size_t>(index)).get(); }

private:
    std::vector<std::unique_ptr<FNode>> parts;
};
