#pragma once
// List operations over std::vector. Pop, Unshift and GetLastObject expect a non-empty list; on an empty one
// they assert and give a default value.

#include "base/Debug.h"
#include "framework/KQDebug.h"

#include <string>
#include <utility>
#include <vector>

class KQListExtensions {
public:
    template <typename T> static T Pop(std::vector<T>& list) {
        if (list.empty()) {
            Veldra::Debug::Assert(false, "KQListExtensions: Pop of an empty list");
            return T{};
        }
        T last = std::move(list.back());
        list.pop_back();
        return last;
    }
    template <typename T> static T Unshift(std::vector<T>& list) {
        if (list.empty()) {
            Veldra::Debug::Assert(false, "KQListExtensions: Unshift of an empty list");
            return T{};
        }
        T first = std::move(list.front());
        list.erase(list.begin());
        return first;
    }
    template <typename T> static T GetLastObject(const std::vector<T>& list) {
        if (list.empty()) {
            Veldra::Debug::Assert(false, "KQListExtensions: GetLastObject of an empty list");
            return T{};
        }
        return list.back();
    }

    // Stable, in place: each element moves left past every neighbour for which comparison(neighbour, element)
    // is positive.
    template <typename T, typename Compare> static void InsertionSort(std::vector<T>& list, Compare comparison) {
        for (std::size_t i = 1; i < list.size(); ++i) {
            T item = std::move(list[i]);
            std::size_t j = i;
            while (j > 0 && comparison(list[j - 1], item) > 0) {
                list[j] = std::move(list[j - 1]);
                --j;
            }
            list[j] = std::move(item);
        }
    }

    // "name: [a,b,c]" ("[a,b,c]" without a name).
    template <typename T> static std::string ToText(const std::vector<T>& list, const std::string& name = "") {
        std::string line = name.empty() ? "[" : name + ": [";
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) {
                line += ",";
            }
            line += KQDebug::ToText(list[i]);
        }
        return line + "]";
    }
    template <typename T> static void Log(const std::vector<T>& list, const std::string& name = "") {
        Veldra::Debug::Log(std::string_view(ToText(list, name)));
    }
};
