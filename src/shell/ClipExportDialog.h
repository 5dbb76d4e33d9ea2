#pragma once

#include "core/ClipExport.h"

#include <QFileDialog>

#include <vector>

namespace tz {

class FormatSelector;

// The save dialog of an export: Qt's own dialog (so that the format pop-up can
// sit in its layout), shown as a sheet of its owner window in the owner's theme
// and the interface font, starting in `folder`. The lists of its pop-ups and
// the questions it asks (replace a file?) wear that theme and font too.
class ClipExportDialog : public QFileDialog {
    Q_OBJECT
public:
    ClipExportDialog(std::vector<ClipExport::Format> options, QWidget* owner, const QString& folder);

    FormatSelector* selector() const { return m_selector; }

protected:
    bool event(QEvent* event) override;

private:
    FormatSelector* m_selector;
};

}  // namespace tz
