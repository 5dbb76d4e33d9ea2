#include "PurgeAllMenu.h"

#include "core/Store.h"

#include <QAction>
#include <QMenu>

namespace tz::PurgeAllMenu {

QAction* addTo(QMenu& menu, const Store* store)
{
    QAction* action = menu.addAction(QStringLiteral("Purge all"));
    action->setEnabled(store && !store->clips().empty());
    return action;
}

}  // namespace tz::PurgeAllMenu
