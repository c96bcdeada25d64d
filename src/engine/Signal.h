#pragma once
// Multicast callbacks. A listener added or removed while the signal is being raised takes effect from the next
// raise: raising walks a snapshot of the listener list. Connections refer to the signal weakly, so disconnecting
// after the signal is gone is a no-op, and a listener bound to a weak object is skipped (and dropped) once the
// object has died.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Connection;

namespace SignalDetail {

struct SlotListBase {
    virtual ~SlotListBase() = default;
    virtual void Remove(std::uint64_t id) = 0;
};

} // namespace SignalDetail

// A handle to one listener of a signal. Copyable; disconnecting any copy removes the listener.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<SignalDetail::SlotListBase> slotList, std::uint64_t slotId)
        : list(std::move(slotList)), id(slotId) {}

    void Disconnect() {
        if (auto locked = list.lock()) {
            locked->Remove(id);
        }
        list.reset();
    }
    bool IsConnected() const { return !list.expired() && id != 0; }

private:
    std::weak_ptr<SignalDetail::SlotListBase> list;
    std::uint64_t id = 0;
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

    Signal() : list(std::make_shared<SlotList>()) { list->weakSelf = list; }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // Adds a listener; the returned connection removes it again.
    Connection Connect(Callback callback) { return list->Add(Slot{0, std::move(callback), {}, false}); }

    // Adds a listener that lives as long as `owner`: once the owner is gone, the listener is skipped and dropped.
    template <typename T> Connection Connect(const std::weak_ptr<T>& owner, Callback callback) {
        return list->Add(Slot{0, std::move(callback), std::weak_ptr<const void>(owner), true});
    }

    // Adds a member function of a weakly held object.
    template <typename T> Connection Connect(const std::shared_ptr<T>& owner, void (T::*method)(Args...)) {
        std::weak_ptr<T> weak = owner;
        T* raw = owner.get();
        return list->Add(Slot{0, [raw, method](Args... args) { (raw->*method)(std::forward<Args>(args)...); },
                              std::weak_ptr<const void>(weak), true});
    }

    void Raise(Args... args) const {
        // Hold the snapshot so that listeners may change the list while we walk it.
        std::shared_ptr<const std::vector<Slot>> snapshot = list->slots;
        bool sawDead = false;
        for (const Slot& slot : *snapshot) {
            if (slot.hasOwner) {
                auto alive = slot.owner.lock();
                if (!alive) {
                    sawDead = true;
                    continue;
                }
                slot.callback(args...);
            } else {
                slot.callback(args...);
            }
        }
        if (sawDead) {
            list->DropDead();
        }
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    std::size_t Count() const { return list->slots->size(); }
    bool HasListeners() const { return !list->slots->empty(); }
    void Clear() { list->slots = std::make_shared<const std::vector<Slot>>(); }

private:
    struct Slot {
        std::uint64_t id;
        Callback callback;
        std::weak_ptr<const void> owner;
        bool hasOwner;
    };

    struct SlotList : SignalDetail::SlotListBase {
        std::shared_ptr<const std::vector<Slot>> slots = std::make_shared<const std::vector<Slot>>();
        std::uint64_t nextId = 1;

        Connection Add(Slot slot) {
            slot.id = nextId++;
            auto copy = std::make_shared<std::vector<Slot>>(*slots);
            std::uint64_t id = slot.id;
            copy->push_back(std::move(slot));
            slots = std::move(copy);
            return Connection(weakSelf, id);
        }
        void Remove(std::uint64_t id) override {
            auto copy = std::make_shared<std::vector<Slot>>();
            copy->reserve(slots->size());
            for (const Slot& s : *slots) {
                if (s.id != id) {
                    copy->push_back(s);
                }
            }
            slots = std::move(copy);
        }
        void DropDead() {
            auto copy = std::make_shared<std::vector<Slot>>();
            for (const Slot& s : *slots) {
                if (!s.hasOwner || !s.owner.expired()) {
                    copy->push_back(s);
                }
            }
            slots = std::move(copy);
        }
        std::weak_ptr<SignalDetail::SlotListBase> weakSelf;
    };

    std::shared_ptr<SlotList> list;
};
