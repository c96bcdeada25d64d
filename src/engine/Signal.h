#pragma once
// Multicast callbacks, main thread only. Listeners are called in the order they connected. A listener that is
// disconnected (or whose weak owner has died) is never called again, even later in the raise that disconnected
// it: every slot carries a connected flag that the raise checks right before each call. A listener added during
// a raise waits for the next raise. Connections refer to their slot and signal weakly, so disconnecting after
// the signal is gone is a no-op; a signal destroyed by one of its own listeners stops calling the rest.
//
// Cost: connecting is one allocation (the slot) and an append; disconnecting clears the slot's flag and drops its
// callback, and the list sheds dead slots in one pass once they outnumber the live ones (never during a raise,
// so that a raise can walk the list by index while listeners change it). A raise allocates nothing.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Connection;

namespace SignalDetail {

struct SlotBase {
    virtual ~SlotBase() = default;
    // Cleared for good by a disconnect, a clear, the signal's end or the death of the weak owner.
    bool connected = true;
};

struct SlotListBase {
    virtual ~SlotListBase() = default;
    virtual void Disconnect(SlotBase& slot) = 0;
};

} // namespace SignalDetail

// A handle to one listener of a signal. Copyable; disconnecting any copy removes the listener.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<SignalDetail::SlotListBase> slotList, std::weak_ptr<SignalDetail::SlotBase> slotHandle)
        : list(std::move(slotList)), slot(std::move(slotHandle)) {}

    void Disconnect() {
        // Both are held for the whole call: dropping the callback may destroy the signal's owner.
        std::shared_ptr<SignalDetail::SlotListBase> lockedList = list.lock();
        std::shared_ptr<SignalDetail::SlotBase> lockedSlot = slot.lock();
        list.reset();
        slot.reset();
        if (lockedList && lockedSlot && lockedSlot->connected) {
            lockedList->Disconnect(*lockedSlot);
        }
    }
    bool IsConnected() const {
        std::shared_ptr<SignalDetail::SlotBase> lockedSlot = slot.lock();
        return lockedSlot && lockedSlot->connected && !list.expired();
    }

private:
    std::weak_ptr<SignalDetail::SlotListBase> list;
    std::weak_ptr<SignalDetail::SlotBase> slot;
};

// Disconnects when it goes out of scope.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : connection(std::move(c)) {}
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ScopedConnection(ScopedConnection&& other) noexcept : connection(std::exchange(other.connection, {})) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            connection.Disconnect();
            connection = std::exchange(other.connection, {});
        }
        return *this;
    }
    ~ScopedConnection() { connection.Disconnect(); }

    void Disconnect() { connection.Disconnect(); }
    bool IsConnected() const { return connection.IsConnected(); }

private:
    Connection connection;
};

template <typename... Args> class Signal {
public:
    using Callback = std::function<void(Args...)>;

    Signal() : list(std::make_shared<SlotList>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    // A raise still walking the list (this signal destroyed by one of its listeners) calls no one after this.
    ~Signal() { list->DisconnectAll(); }

    // Adds a listener; the returned connection removes it again.
    Connection Connect(Callback callback) { return list->Add(std::move(callback), {}, false); }

    // Adds a listener that lives as long as `owner`: once the owner is gone, the listener is skipped and dropped.
    template <typename T> Connection Connect(const std::weak_ptr<T>& owner, Callback callback) {
        return list->Add(std::move(callback), std::weak_ptr<const void>(owner), true);
    }

    // Adds a member function of a weakly held object.
    template <typename T> Connection Connect(const std::shared_ptr<T>& owner, void (T::*method)(Args...)) {
        std::weak_ptr<T> weak = owner;
        T* raw = owner.get();
        return list->Add([raw, method](Args... args) { (raw->*method)(std::forward<Args>(args)...); },
                         std::weak_ptr<const void>(weak), true);
    }

    void Raise(Args... args) const {
        // The list is held so that a listener may destroy this signal. No slot leaves the list while a raise
        // walks it, so the walk goes by index and a listener may connect, disconnect (itself too) or clear.
        std::shared_ptr<SlotList> held = list;
        const std::size_t end = held->slots.size(); // listeners added from here on wait for the next raise
        RaiseScope scope(*held);
        for (std::size_t i = 0; i < end; ++i) {
            Slot& slot = *held->slots[i];
            if (!slot.connected) {
                continue;
            }
            if (slot.hasOwner) {
                std::shared_ptr<const void> alive = slot.owner.lock(); // kept alive through the call
                if (!alive) {
                    held->MarkDead(slot);
                    continue;
                }
                slot.callback(args...);
            } else {
                slot.callback(args...);
            }
        }
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    // Listeners that would be called by a raise now.
    std::size_t Count() const {
        std::size_t count = 0;
        for (const std::shared_ptr<Slot>& slot : list->slots) {
            count += list->IsLive(*slot) ? 1 : 0;
        }
        return count;
    }
    bool HasListeners() const {
        for (const std::shared_ptr<Slot>& slot : list->slots) {
            if (list->IsLive(*slot)) {
                return true;
            }
        }
        return false;
    }
    void Clear() { list->DisconnectAll(); }

private:
    struct Slot : SignalDetail::SlotBase {
        Callback callback;
        std::weak_ptr<const void> owner;
        bool hasOwner = false;
    };

    struct SlotList : SignalDetail::SlotListBase, std::enable_shared_from_this<SlotList> {
        std::vector<std::shared_ptr<Slot>> slots; // in connection order; dead slots until the next compaction
        std::size_t deadCount = 0;                // slots in `slots` whose connected flag is clear
        int raiseDepth = 0;                       // raises of this list in progress (nested raises count)
        bool diedDuringRaise = false;             // a slot died while a raise ran: its callback is still held

        Connection Add(Callback callback, std::weak_ptr<const void> owner, bool hasOwner) {
            auto slot = std::make_shared<Slot>();
            slot->callback = std::move(callback);
            slot->owner = std::move(owner);
            slot->hasOwner = hasOwner;
            slots.push_back(slot);
            return Connection(this->weak_from_this(), std::weak_ptr<SignalDetail::SlotBase>(slot));
        }

        bool IsLive(const Slot& slot) const { return slot.connected && (!slot.hasOwner || !slot.owner.expired()); }

        void MarkDead(Slot& slot) {
            slot.connected = false;
            ++deadCount;
            diedDuringRaise = diedDuringRaise || raiseDepth != 0;
        }

        void Disconnect(SignalDetail::SlotBase& base) override {
            auto& slot = static_cast<Slot&>(base);
            MarkDead(slot);
            if (raiseDepth == 0) {
                // Not running: the callback goes now, once the list is consistent (its captures may disconnect
                // other listeners as they are destroyed).
                Callback dropped = std::move(slot.callback);
                slot.callback = nullptr;
                Compact(false);
            }
        }

        void DisconnectAll() {
            for (const std::shared_ptr<Slot>& slot : slots) {
                if (slot->connected) {
                    MarkDead(*slot);
                }
            }
            Compact(true);
        }

        void EndRaise() {
            if (--raiseDepth == 0 && diedDuringRaise) {
                diedDuringRaise = false;
                Compact(true); // releases the callbacks that were kept for the raise
            }
        }

        // Drops dead slots when no raise is walking the list, once they are at least half of it (or always when
        // `force`), so that removal stays cheap on average. Dropped callbacks are destroyed after the list is
        // consistent again.
        void Compact(bool force) {
            if (raiseDepth != 0 || deadCount == 0 || (!force && deadCount * 2 < slots.size())) {
                return;
            }
            std::vector<std::shared_ptr<Slot>> dropped;
            dropped.reserve(deadCount);
            std::size_t kept = 0;
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (!slots[i]->connected) {
                    dropped.push_back(std::move(slots[i]));
                } else if (kept != i) {
                    slots[kept++] = std::move(slots[i]);
                } else {
                    ++kept;
                }
            }
            slots.resize(kept);
            deadCount = 0;
        }
    };

    // Counts a raise in progress for its whole extent, also when a listener throws.
    struct RaiseScope {
        explicit RaiseScope(SlotList& slotList) : list(slotList) { ++list.raiseDepth; }
        ~RaiseScope() { list.EndRaise(); }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
        SlotList& list;
    };

    std::shared_ptr<SlotList> list;
};
