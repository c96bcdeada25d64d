#pragma once
// The city's link errors, kept per link in the order the links first got one, plus errors added without a
// link. Hiding never removes an error from its list; the next Update does. Main thread only.

#include "simulation/network/LinkError.h"

#include <memory>
#include <typeindex>
#include <vector>

class City;
class Link;
class Station;
class Theme;
class TimeInterval;

class LinkErrorSystem {
public:
    explicit LinkErrorSystem(City& owner) : city(&owner) {}

    // Activates the error for the link; shown unless the link is DANGLING and another DANGLING link shows an
    // active error. An error of the same kind and station already listed takes the new one's place instead.
    void AddError(Link* link, std::unique_ptr<LinkError> error);
    void RemoveError(const Link* link, std::type_index kind, const Station* station);
    void RemoveErrors(const Link* link, const Station* station);
    void RemoveAllErrors(const Link* link);
    // Drops the link's entry at once: the link is being freed and must not be looked at again.
    void Forget(const Link* link);
    // The link has an entry (even one whose errors are all hidden).
    bool HasAnyErrors(const Link* link) const;
    bool AnyLinkErrors(const Link* link) const;
    LinkError* GetError(const Link* link, std::type_index kind) const;
    bool HasError(const Link* link, std::type_index kind) const { return GetError(link, kind) != nullptr; }
    LinkError* GetErrorForUnattachedStation(const Link* link) const;
    void Update(const TimeInterval& time);
    // Told of every audio pulse; markers do not change on it.
    void Pulse();
    // Recolours every marker, linked and unlinked.
    void HandleThemeChanged(const Theme* theme);
    // Releases every marker and empties both lists (nothing is hidden).
    void Reset();
    // Number of links with an entry.
    int LinkCount() const { return static_cast<int>(errors.size()); }

private:
    struct InvalidLink {
        const Link* link = nullptr;
        std::vector<std::unique_ptr<LinkError>> linkErrors;
    };
    std::vector<std::unique_ptr<LinkError>>* GetLinkErrors(const Link* link, bool create);
    const std::vector<std::unique_ptr<LinkError>>* FindLinkErrors(const Link* link) const;

    City* city; // owns the system
    std::vector<InvalidLink> errors;
    std::vector<std::unique_ptr<LinkError>> unlinkedErrors;
};
