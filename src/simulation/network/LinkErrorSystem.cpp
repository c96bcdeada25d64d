/*
 * Keeps lists of errors keyed by link pointer, with a separate list for errors that have no link.
 * AddError either refreshes a matching error or appends a new one, and the Remove methods only
 * hide. Update then advances the errors and sweeps out the finished ones, so a hidden error can
 * still be found in its list, and revived by AddError, until that sweep. Entries hold bare link
 * pointers that AddError follows, so Forget must be called before a link is freed.
 */
#include "simulation/network/LinkErrorSystem.h"

#include "base/Debug.h"
#include "simulation/City.h"
#include "simulation/common/ICityGame.h"
#include "simulation/network/Link.h"

#include <algorithm>

// The result points into a vector, so it must not be kept across a call that adds or erases
// entries. With create set it is never null.
std::vector<std::unique_ptr<LinkError>>* LinkErrorSystem::GetLinkErrors(const Link* link, bool create) {
    if (!link) {
        return &unlinkedErrors;
    }
    for (InvalidLink& entry : errors) {
        if (entry.link == link) {
            return &entry.linkErrors;
        }
    }
    if (!create) {
        return nullptr;
    }
    errors.push_back(InvalidLink{link, {}});
    return &errors.back().linkErrors;
}

const std::vector<std::unique_ptr<LinkError>>* LinkErrorSystem::FindLinkErrors(const Link* link) const {
    if (!link) {
        return &unlinkedErrors;
    }
    for (const InvalidLink& entry : errors) {
        if (entry.link == link) {
            return &entry.linkErrors;
        }
    }
    return nullptr;
}

void LinkErrorSystem::AddError(Link* link, std::unique_ptr<LinkError> error) {
    if (!error) {
        return;
    }
    // Active even when it is not shown below: the problem still counts for GetError, and Update
    // keeps it listed.
    error->SetIsActive(true);
    bool show = true;
    if (link && link->State() == LinkState::DANGLING) {
        for (const InvalidLink& entry : errors) {
            // The link's own entry is skipped, so its earlier errors do not keep a new one from
            // showing.
            if (entry.link != link && entry.link->State() == LinkState::DANGLING &&
                std::any_of(entry.linkErrors.begin(), entry.linkErrors.end(),
                            [](const auto& e) { return e->IsActive(); })) {
                show = false;
            }
        }
    }
    error->SetLink(link);
    std::vector<std::unique_ptr<LinkError>>& list = *GetLinkErrors(link, true);
    for (auto& existing : list) {
        // Errors without a station match on kind alone: a second NoCrossing on the same link moves
        // the first marker to the new point instead of adding another. The new object is then
        // freed on return, so callers must not hold on to it.
        if (existing->Kind() == error->Kind() && existing->GetStation() == error->GetStation()) {
            existing->Update(*error);
            existing->SetIsActive(true);
            if (show) {
                existing->Show(*city);
            }
            return;
        }
    }
    list.push_back(std::move(error));
    LinkError& added = *list.back();
    if (show) {
        added.Show(*city);
    }
    // The game hears only of errors that were appended, shown or not, and not of a refreshed one.
    if (ICityGame* game = city->Game()) {
        game->HandleLinkErrorAdded(added);
    }
}

void LinkErrorSystem::RemoveError(const Link* link, std::type_index kind, const Station* station) {
    if (auto* list = GetLinkErrors(link, false)) {
        for (auto& e : *list) {
            // A null station here means any station, unlike in RemoveErrors.
            if (e->Kind() == kind && (!station || e->GetStation() == station)) {
                e->Hide(*city);
            }
        }
    }
}

void LinkErrorSystem::RemoveErrors(const Link* link, const Station* station) {
    if (auto* list = GetLinkErrors(link, false)) {
        for (auto& e : *list) {
            // Compared exactly, so a null station hides only the errors that have none, such as
            // NoCrossing.
            if (e->GetStation() == station) {
                e->Hide(*city);
            }
        }
    }
}

void LinkErrorSystem::RemoveAllErrors(const Link* link) {
    if (auto* list = GetLinkErrors(link, false)) {
        for (auto& e : *list) {
            e->Hide(*city);
        }
    }
}

void LinkErrorSystem::Forget(const Link* link) {
    // Hiding comes first because it lowers the asset alert and takes the marker off the city,
    // which erasing the entry alone would not do through Hide.
    RemoveAllErrors(link);
    std::erase_if(errors, [link](const InvalidLink& entry) { return entry.link == link; });
}

// A null link gives false here and in AnyLinkErrors even when unlinked errors exist, whereas
// GetError with a null link searches those.
bool LinkErrorSystem::HasAnyErrors(const Link* link) const {
    return link && FindLinkErrors(link) != nullptr;
}

bool LinkErrorSystem::AnyLinkErrors(const Link* link) const {
    const auto* list = link ? FindLinkErrors(link) : nullptr;
    return list && !list->empty();
}

LinkError* LinkErrorSystem::GetError(const Link* link, std::type_index kind) const {
    const auto* list = FindLinkErrors(link);
    if (!list) {
        return nullptr;
    }
    for (const auto& e : *list) {
        if (e->Kind() != kind) {
            continue;
        }
        // Hidden errors wait in the list for the next sweep, so they have to be passed over here.
        if (e->IsActive()) {
            return e.get();
        }
        Veldra::Debug::Log("Skipping inactive error of type {0}.", e->KindName());
    }
    return nullptr;
}

// Finds an active error about a station that the link does not stand at, such as one that refused
// the link a platform. DuplicateStation is left out, and so are errors without a station.
LinkError* LinkErrorSystem::GetErrorForUnattachedStation(const Link* link) const {
    const auto* list = FindLinkErrors(link);
    if (!list || !link) {
        return nullptr;
    }
    for (const auto& e : *list) {
        if (e->IsActive() && e->GetStation() && e->Kind() != DuplicateStation::Type() &&
            e->GetStation() != link->Start().GetStation() && e->GetStation() != link->End().GetStation()) {
            return e.get();
        }
    }
    return nullptr;
}

void LinkErrorSystem::Update(const TimeInterval& time) {
    for (InvalidLink& entry : errors) {
        std::erase_if(entry.linkErrors, [&](const auto& e) { return !e->Update(*city, time); });
    }
    // Emptied entries go only after the loop, since erasing them inside it would upset the
    // iteration. From then on HasAnyErrors is false for those links.
    std::erase_if(errors, [](const InvalidLink& entry) { return entry.linkErrors.empty(); });
    for (auto& e : unlinkedErrors) {
        if (!e->Update(*city, time)) {
            e->Hide(*city);
        }
    }
    std::erase_if(unlinkedErrors, [](const auto& e) { return !e->IsActive() && !e->IsVisible(); });
}

void LinkErrorSystem::Pulse() {
    for (auto& entry : errors) {
        for (auto& error : entry.linkErrors) {
            error->Pulse();
        }
    }
    for (auto& error : unlinkedErrors) {
        error->Pulse();
    }
}

void LinkErrorSystem::HandleThemeChanged(const Theme* theme) {
    for (auto& entry : errors) {
        for (auto& error : entry.linkErrors) {
            error->HandleThemeChanged(theme);
        }
    }
    for (auto& error : unlinkedErrors) {
        error->HandleThemeChanged(theme);
    }
}

// Hide is not called, so neither OnHide nor the lowering of asset alerts runs here.
void LinkErrorSystem::Reset() {
    errors.clear();
    unlinkedErrors.clear();
}
