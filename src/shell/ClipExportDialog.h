#pragma once

#include "core/ClipExport.h"

#include <QFileDialog>

#include <vector>

namespace tz {

class FormatSelector;

// The save dialog of an export: Qt's own dialog (so that the format pop-up can
// sit in its layout), shown as a sheet of its owner window in the owner's theme
// and the interface font, starting in `folder`.
class ClipExportDialog : public QFileDialog {
    Q_OBJECT
public:
    ClipExportDialog(std::vector<ClipExport::Format> options, QWidget* owner, const QString& folder);

    FormatSelector* selector() const { return m_selector; }

private:
    FormatSelector* m_selector;
};

}  // namespace tz
