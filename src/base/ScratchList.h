#pragma once
// A list that a pass reuses from call to call so that it keeps its room, one per thread and per `Tag` (so that
// two games played on two threads never share one). A pass holds a `ScratchList<T, Tag>::Lease` for as long as
// it reads or writes the list; the lease hands the list out empty. Taking a second lease of the same list while
// one stands (a nested call that would overwrite the list its caller is still walking) is an assertion in every
// build, and the nested pass then works on a list of its own (which allocates), so the outer walk stays sound.
//
// Cost: a lease is a thread-local look-up and a flag; the list allocates only while it grows past its
// high-water mark.

#include "base/Debug.h"

#include <memory>
#include <vector>

template <typename T, typename Tag> class ScratchList {
    struct Held {
        std::vector<T> items;
        bool leased = false;
    };

public:
    class Lease {
    public:
        Lease() : slot(Slot()) {
            if (slot.leased) {
                Veldra::Debug::Assert(false, "ScratchList: a list is leased again while a caller still uses it");
                nested = std::make_unique<std::vector<T>>();
                list = nested.get();
                return;
            }
            slot.leased = true;
            list = &slot.items;
            list->clear();
        }
        ~Lease() {
            if (!nested) {
                slot.leased = false;
            }
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        std::vector<T>& operator*() const { return *list; }
        std::vector<T>* operator->() const { return list; }

    private:
        Held& slot;
        std::vector<T>* list = nullptr;
        std::unique_ptr<std::vector<T>> nested; // only for a nested lease
    };

    // Whether this thread's list is leased now (for tests).
    static bool IsLeased() { return Slot().leased; }

private:
    static Held& Slot() {
        thread_local Held held;
        return held;
    }
};
