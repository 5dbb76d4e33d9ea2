#include "ClipExportDialog.h"

#include "FormatSelector.h"
#include "core/Store.h"
#include "platform/MainThread.h"

#include <QHash>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace tz {
namespace {

const QString exportedMessage = QStringLiteral("Exported");
const QString failedMessage = QStringLiteral("Export failed. Check the destination and source availability.");

// The open dialog of each clip; GUI thread only.
QHash<QUuid, QPointer<ClipExportDialog>>& panels()
{
    static QHash<QUuid, QPointer<ClipExportDialog>> open;
    return open;
}

// A sheet is a window-modal dialog of the owner; one at a time per window.
bool hasSheet(const QWidget* owner)
{
    const QList<QDialog*> dialogs = owner->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    return std::any_of(dialogs.begin(), dialogs.end(),
                       [](const QDialog* d) { return d->isVisible() && d->windowModality() == Qt::WindowModal; });
}

// The write runs on the global pool; its outcome goes back to the store's thread.
void startWrite(Clip clip, ClipExport::Format format, QString path, Store* store)
{
    QThreadPool::globalInstance()->start([clip = std::move(clip), format = std::move(format), path, store] {
        const bool written = !ClipExport::write(clip, format, path);
        onMainThread(store, [store, written] { store->setMessage(written ? exportedMessage : failedMessage); });
    });
}

}  // namespace

ClipExportDialog::ClipExportDialog(std::vector<ClipExport::Format> options, QWidget* owner) : QFileDialog(owner)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowModality(Qt::WindowModal);
    m_selector = new FormatSelector(this, std::move(options));
}

namespace ClipExport {

void present(const Clip& clip, QWidget* owner, Store& store)
{
    if (owner && hasSheet(owner))
        return;
    std::vector<Format> options = formats(clip);
    if (options.empty()) {
        store.setMessage(Failure::unsupported().text());
        return;
    }
    auto* dialog = new ClipExportDialog(std::move(options), owner);
    panels().insert(clip.id, dialog);
    const QPointer<Store> guard(&store);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, clip, guard](int result) {
        if (panels().value(clip.id) == dialog)
            panels().remove(clip.id);
        dialog->deleteLater();
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty() || !guard)
            return;
        startWrite(clip, dialog->selector()->selected(), files.first(), guard.data());
    });
    dialog->open();
}

void cancel(const QSet<QUuid>& ids)
{
    for (const QUuid& id : ids)
        if (ClipExportDialog* dialog = panels().value(id))
            dialog->reject();
}

ClipExportDialog* panel(const QUuid& id) { return panels().value(id); }

}  // namespace ClipExport
}  // namespace tz
