#pragma once
// Operations on fixed arrays used with a separate count of the slots in use.

#include "framework/KQListExtensions.h"

#include <string>
#include <vector>

class KQArrayExtensions {
public:
    // Removes the first of the first `count` slots holding `itemToRemove` (identity for pointers, equality
    // otherwise), moving the later used slots down and decreasing `count`. The old last slot keeps its value.
    template <typename T> static void RemoveItem(T* items, const T& itemToRemove, int& count) {
        for (int i = 0; i < count; ++i) {
            if (items[i] == itemToRemove) {
                for (int j = i; j + 1 < count; ++j) {
                    items[j] = items[j + 1];
                }
                --count;
                return;
            }
        }
    }
    template <typename T> static void RemoveItem(std::vector<T>& items, const T& itemToRemove, int& count) {
        int used = count < static_cast<int>(items.size()) ? count : static_cast<int>(items.size());
        int before = used;
        RemoveItem(items.data(), itemToRemove, used);
        count -= before - used;
    }

    template <typename T> static void Log(const std::vector<T>& items, const std::string& name = "") {
        KQListExtensions::Log(items, name);
    }
};
