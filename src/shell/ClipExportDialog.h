#pragma once

#include "core/ClipExport.h"

#include <QFileDialog>
#include <QSet>
#include <QUuid>

#include <vector>

namespace tz {

class FormatSelector;
class Store;

// The save dialog of an export: Qt's own dialog (so that the format pop-up can
// sit in its layout), shown as a sheet of its owner window.
class ClipExportDialog : public QFileDialog {
    Q_OBJECT
public:
    ClipExportDialog(std::vector<ClipExport::Format> options, QWidget* owner);

    FormatSelector* selector() const { return m_selector; }

private:
    FormatSelector* m_selector;
};

namespace ClipExport {

// Opens the export dialog for `clip` on `owner`. Nothing happens while the owner
// already shows a sheet; when no format is offered the store's banner says so.
// The chosen file is written on a worker thread and the outcome reaches the banner.
void present(const Clip& clip, QWidget* owner, Store& store);

// Cancels the open export dialogs of these clips; nothing is written for them.
void cancel(const QSet<QUuid>& ids);

// The open export dialog of a clip; null when there is none.
ClipExportDialog* panel(const QUuid& id);

}  // namespace ClipExport
}  // namespace tz
