#pragma once
// Weak handles for delayed callbacks, tweens and registries. An object that can be referred to after it dies
// holds a LifeToken; whoever must not keep it alive holds a LifeWatch and asks it before touching the object.

#include <memory>

class LifeWatch {
public:
    LifeWatch() = default;
    explicit LifeWatch(std::weak_ptr<const void> watched) : token(std::move(watched)) {}

    bool IsAlive() const { return !token.expired(); }
    explicit operator bool() const { return IsAlive(); }
    std::weak_ptr<const void> Weak() const { return token; }

private:
    std::weak_ptr<const void> token;
};

class LifeToken {
public:
    LifeToken() : token(std::make_shared<char>(0)) {}
    // A copied object is a different object: it gets its own token.
    LifeToken(const LifeToken&) : LifeToken() {}
    LifeToken& operator=(const LifeToken&) { return *this; }
    ~LifeToken() = default;

    LifeWatch Watch() const { return LifeWatch(std::weak_ptr<const void>(token)); }
    const std::shared_ptr<const void>& Shared() const { return token; }
    // Ends the object's life early (Release): every watch sees it dead from now on.
    void Expire() { token = std::make_shared<char>(0); }

private:
    std::shared_ptr<const void> token;
};
