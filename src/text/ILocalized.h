#pragma once
// An object that shows localized text and re-reads it when the current locale changes. It registers itself with
// LocaleDatabase::AddLocalizedObject; the database holds it weakly (through the life token below), so a
// registered object may simply be destroyed.

#include "engine/LifeToken.h"

class Locale;

class ILocalized {
public:
    virtual ~ILocalized() = default;
    virtual void HandleLocaleChanged(const Locale& newLocale) = 0;

    LifeWatch LocalizedWatch() const { return localizedLife.Watch(); }

protected:
    ILocalized() = default;
    ILocalized(const ILocalized&) = default;
    ILocalized& operator=(const ILocalized&) = default;

private:
    LifeToken localizedLife; // a copy gets its own token and is not registered
};
