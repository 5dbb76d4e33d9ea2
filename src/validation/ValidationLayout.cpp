/*
 * Does the layout and resize work that showing a window would do, on a hidden widget tree: the
 * root first, then every descendant.
 */
#include "ValidationLayout.h"

#include <QCoreApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QWidget>

namespace tz::ValidationLayout {

void layOut(QWidget* root)
{
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (widget->layout())
            widget->layout()->activate();
        if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
            QResizeEvent resize(widget->size(), QSize());
            QCoreApplication::sendEvent(widget, &resize);
            // Clearing the flag keeps the same resize event from being sent again later.
            widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        }
    }
}

}  // namespace tz::ValidationLayout
