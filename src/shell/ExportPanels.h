#pragma once

#include "core/Clip.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <memory>

class QWidget;

namespace tz {

class ClipExportDialog;
class Defaults;
class Store;

// The open export dialogs, one per clip at most. GUI thread only; the writes
// run on the global thread pool and report back to the store's banner.
class ExportPanels : public QObject {
    Q_OBJECT
public:
    // The folder of the last export is kept in `defaults`, when given.
    explicit ExportPanels(std::shared_ptr<Defaults> defaults = {}, QObject* parent = nullptr);

    static const QString folderKey;
    // Where a dialog starts: the folder of the last export while it exists, else home.
    QString startFolder() const;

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
    std::shared_ptr<Defaults> m_defaults;
    QHash<QUuid, QPointer<ClipExportDialog>> m_panels;
};

}  // namespace tz
