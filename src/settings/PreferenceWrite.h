#pragma once

#include "core/Store.h"

namespace tz {

// Changes the store's preferences with `change` through the preferences setter,
// which saves and announces them even when nothing changed.
template<typename Change>
void writePreferences(Store* store, Change change)
{
    if (!store)
        return;
    Preferences prefs = store->prefs();
    change(prefs);
    store->setPrefs(prefs);
}

}  // namespace tz
