#pragma once
// Instance counting of the framework, kept at its least: nothing registers instances (TrackLifeCycle does
// nothing), and CheckInstanceCounts drops the entries whose objects are gone.

#include <map>
#include <memory>
#include <typeindex>
#include <vector>

class KQProfiler {
public:
    using InstanceMap = std::map<std::type_index, std::vector<std::weak_ptr<const void>>>;

    static void CheckInstanceCounts();
    static void Update() {}
    template <typename T> static void TrackLifeCycle(const T&) {}

    static InstanceMap& InstancesByType();
};
