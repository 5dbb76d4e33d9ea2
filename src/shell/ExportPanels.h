#pragma once

#include "core/Clip.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

class QWidget;

namespace tz {

class ClipExportDialog;
class Store;

// The open export dialogs, one per clip at most. GUI thread only; the writes
// run on the global thread pool and report back to the store's banner.
class ExportPanels : public QObject {
    Q_OBJECT
public:
    explicit ExportPanels(QObject* parent = nullptr);

    // Opens the export dialog for `clip` on `owner`. Nothing happens while the owner
    // already shows a sheet; when no format is offered the store's banner says so.
    // The chosen file is written off the GUI thread and the outcome reaches the
    // banner, unless the store is gone by then.
    void present(const Clip& clip, QWidget* owner, Store& store);

    // Cancels the open export dialogs of these clips; nothing is written for them.
    void cancel(const QSet<QUuid>& ids);

    // The open export dialog of a clip; null when there is none.
    ClipExportDialog* panel(const QUuid& id) const;

private:
    QHash<QUuid, QPointer<ClipExportDialog>> m_panels;
};

}  // namespace tz
