#include "PurgeAllConfirmation.h"

#include <QMessageBox>
#include <QPushButton>

namespace tz::PurgeAllConfirmation {

std::unique_ptr<QMessageBox> make(QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Warning);
    box->setText(QStringLiteral("Purge all clipboard history?"));
    box->setInformativeText(QStringLiteral("All saved clipboard history will be removed."));
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* purge = box->addButton(QStringLiteral("Purge all"), QMessageBox::DestructiveRole);
    // A focused push button in a dialog would otherwise answer Return itself.
    purge->setAutoDefault(false);
    box->setEscapeButton(cancel);
    box->setDefaultButton(cancel);
    return box;
}

}  // namespace tz::PurgeAllConfirmation
