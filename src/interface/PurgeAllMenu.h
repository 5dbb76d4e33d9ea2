#pragma once

class QAction;
class QMenu;

namespace tz {

class Store;

// The "Purge all" entry of the history list's menus: enabled while there are
// clips; it asks the store's purge-all callback, which confirms before erasing.
namespace PurgeAllMenu {

QAction* addTo(QMenu& menu, Store* store);

}  // namespace PurgeAllMenu
}  // namespace tz
