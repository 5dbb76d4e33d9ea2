/*
 * Gives a PopUpButton an accessible interface with the combo-box role. Its value is the current
 * title, its state is marked as having a popup, and an added show-menu action clicks the button,
 * which opens the menu.
 */
#include "PopUpButtonAccessible.h"

#include "AccessibleFactory.h"
#include "PopUpButton.h"

#include <QAccessibleWidget>

namespace tz::PopUpButtonAccessible {
namespace {

class Button : public QAccessibleWidget {
public:
    explicit Button(PopUpButton* button)
        : QAccessibleWidget(button, QAccessible::ComboBox)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? button()->currentTitle() : QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        return state;
    }
    // The show-menu action comes after the widget's own actions; doAction handles only that one
    // itself and passes every other action to the base class.
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << showMenuAction(); }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    // The cast relies on widget() being the PopUpButton passed to the constructor.
    PopUpButton* button() const { return static_cast<PopUpButton*>(widget()); }
};

}  // namespace

void install() { installAccessibleFactory<PopUpButton, Button>(); }

}  // namespace tz::PopUpButtonAccessible
