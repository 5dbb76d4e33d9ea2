#pragma once

class QAction;
class QMenu;

namespace tz {

class Store;

// The "Purge all" entry of the history list's menus: enabled while there are
// clips. The caller connects its trigger to the request it makes.
namespace PurgeAllMenu {

QAction* addTo(QMenu& menu, const Store* store);

}  // namespace PurgeAllMenu
}  // namespace tz
