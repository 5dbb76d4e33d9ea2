/*
 * Builds the confirmation sheet asked before the whole clipboard history is purged; the caller
 * shows it and reads which button was chosen.
 */
#include "PurgeAllConfirmation.h"

#include <QPushButton>

namespace tz::PurgeAllConfirmation {

std::unique_ptr<Sheet> make()
{
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Purge all clipboard history?"),
                                         QStringLiteral("All saved clipboard history will be removed."));
    QPushButton* cancel = sheet->addButton(QStringLiteral("Cancel"), Sheet::Role::cancel);
    sheet->addButton(QStringLiteral("Purge all"), Sheet::Role::destructive);
    // Cancel is made the default so that Return never purges.
    sheet->setDefaultButton(cancel);
    return sheet;
}

}  // namespace tz::PurgeAllConfirmation
