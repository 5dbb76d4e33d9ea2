#include "PurgeAllMenu.h"

#include "core/Store.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace tz::PurgeAllMenu {

QAction* addTo(QMenu& menu, Store* store)
{
    QAction* action = menu.addAction(QStringLiteral("Purge all"));
    action->setEnabled(store && !store->clips().empty());
    QObject::connect(action, &QAction::triggered, &menu, [store = QPointer<Store>(store)] {
        if (store && store->onPurgeAll)
            store->onPurgeAll();
    });
    return action;
}

}  // namespace tz::PurgeAllMenu
