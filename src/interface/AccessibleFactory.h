#pragma once

#include <QAccessible>
#include <QLatin1String>

namespace tz {

// Gives every `Widget` (and a subclass with no factory of its own) the
// accessibility interface `Interface`, made from it. The factory is installed
// on the first call; later calls do nothing.
template <class Widget, class Interface>
void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            if (className == QLatin1String(Widget::staticMetaObject.className()) && object && object->isWidgetType())
                return new Interface(static_cast<Widget*>(object));
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace tz
