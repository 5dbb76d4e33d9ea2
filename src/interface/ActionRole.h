#pragma once

class QAction;

namespace tz {

// The role of a menu command, as the themed menus draw it: a destructive one
// (it deletes something for good) in the theme's destructive colour.
enum class ActionRole { normal, destructive };

void setActionRole(QAction* action, ActionRole role);
ActionRole actionRole(const QAction* action);

}  // namespace tz
