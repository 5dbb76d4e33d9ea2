#include "ActionRole.h"

#include <QAction>

namespace tz {
namespace {

// Qt's actions have no role of this kind; a dynamic property carries it.
constexpr const char* roleProperty = "tezmorinActionRole";

}  // namespace

void setActionRole(QAction* action, ActionRole role) { action->setProperty(roleProperty, int(role)); }

ActionRole actionRole(const QAction* action)
{
    return action->property(roleProperty).toInt() == int(ActionRole::destructive) ? ActionRole::destructive
                                                                                   : ActionRole::normal;
}

}  // namespace tz
