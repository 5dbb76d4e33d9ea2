#include "SettingsView.h"

#include <QVBoxLayout>

namespace tz {

QWidget* SettingsView::appearance()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return page;
}

}  // namespace tz
