/*
 * Adds a destructive "Purge all" action and returns it unconnected.
 */
#include "PurgeAllMenu.h"

#include "ActionRole.h"
#include "core/Store.h"

#include <QAction>
#include <QMenu>

namespace tz::PurgeAllMenu {

QAction* addTo(QMenu& menu, const Store* store)
{
    QAction* action = menu.addAction(QStringLiteral("Purge all"));
    setActionRole(action, ActionRole::destructive);
    // A null store disables it as an empty history does.
    action->setEnabled(store && !store->clips().empty());
    return action;
}

}  // namespace tz::PurgeAllMenu
