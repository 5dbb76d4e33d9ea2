/*
 * Opens export dialogs for clips and runs the chosen write in the background. present checks the
 * owner for an open sheet, asks ClipExport for the formats, builds a ClipExportDialog that starts
 * at startFolder and records it in m_panels under the clip's id. The dialog's finished handler
 * drops that entry, saves the chosen folder in the defaults and hands the write to startWrite.
 * cancel rejects recorded dialogs, which runs the same handler with a rejected result, so nothing
 * is written. Outcomes come back to the store as a banner message through a queued call on the
 * application object.
 */
#include "ExportPanels.h"

#include "ClipExportDialog.h"
#include "FormatSelector.h"
#include "core/Store.h"
#include "interface/Sheet.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>

namespace tz {
namespace {

const QString exportedMessage = QStringLiteral("Exported");
const QString failedMessage = QStringLiteral("Export failed. Check the destination and source availability.");

// A sheet is a window-modal dialog of the owner, or a confirmation inside its
// card; one at a time per window.
bool hasSheet(const QWidget* owner)
{
    // Sheet::attached covers a confirmation inside the card; the dialog scan below covers
    // window-modal dialogs.
    if (Sheet::attached(owner))
        return true;
    // Only direct children count, and only visible window-modal ones: a hidden or
    // application-modal dialog does not block a new export.
    const QList<QDialog*> dialogs = owner->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    return std::any_of(dialogs.begin(), dialogs.end(),
                       [](const QDialog* d) { return d->isVisible() && d->windowModality() == Qt::WindowModal; });
}

// The write runs on the global pool. Its outcome goes back through the
// application object, which outlives the pool's jobs, and reaches the store only
// when the store is still there: quitting during an export frees it.
void startWrite(Clip clip, ClipExport::Format format, QString path, QPointer<Store> store)
{
    // The clip, format and path are captured by value, so the job does not depend on the caller's
    // objects once present has returned.
    QThreadPool::globalInstance()->start([clip = std::move(clip), format = std::move(format), path, store] {
        // Only whether write returned a value is kept; any failure detail is dropped and the
        // banner shows failedMessage.
        const bool written = ClipExport::write(clip, format, path).has_value();
        // A queued call on the application object runs the lambda on the GUI thread, where the
        // store lives, not on the pool thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [store, written] {
                // The QPointer turns null once the store is destroyed, so a late outcome is
                // dropped.
                if (store)
                    store->setMessage(written ? exportedMessage : failedMessage);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace

const QString ExportPanels::folderKey = QStringLiteral("exportFolder.v1");

ExportPanels::ExportPanels(std::shared_ptr<Defaults> defaults, QObject* parent)
    : QObject(parent), m_defaults(std::move(defaults))
{
}

QString ExportPanels::startFolder() const
{
    // Without defaults, or with no saved value, this falls through to the home folder.
    const std::optional<QString> last = m_defaults ? m_defaults->string(folderKey) : std::nullopt;
    // A saved folder that no longer exists, or is now a file, is ignored.
    return last && QFileInfo(*last).isDir() ? *last : QDir::homePath();
}

void ExportPanels::present(const Clip& clip, QWidget* owner, Store& store)
{
    // A null owner skips the sheet check.
    if (owner && hasSheet(owner))
        return;
    std::vector<ClipExport::Format> options = ClipExport::formats(clip);
    if (options.empty()) {
        // No dialog opens; the banner carries the text for an unsupported clip.
        store.setMessage(ClipExport::text(Failure::unsupported()));
        return;
    }
    auto* dialog = new ClipExportDialog(std::move(options), owner, startFolder());
    // insert replaces an earlier entry for the same clip, so panel and cancel find only the latest
    // dialog.
    m_panels.insert(clip.id, dialog);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [self = QPointer<ExportPanels>(this), dialog, clip, guard = QPointer<Store>(&store)](int result) {
                         // The entry is removed only while it still points at this dialog, so an
                         // older dialog finishing does not drop a newer one for the same clip.
                         if (self && self->m_panels.value(clip.id) == dialog)
                             self->m_panels.remove(clip.id);
                         // deleteLater leaves the dialog alive for the rest of this handler, which
                         // still reads its files and selector.
                         dialog->deleteLater();
                         const QStringList files = dialog->selectedFiles();
                         // A rejected dialog, an empty selection or a destroyed store stops here:
                         // no write and no saved folder.
                         if (result != QDialog::Accepted || files.isEmpty() || !guard)
                             return;
                         const ClipExport::Format& format = dialog->selector()->selected();
                         if (self && self->m_defaults)
                             self->m_defaults->setString(folderKey, QFileInfo(files.first()).absolutePath());
                         startWrite(clip, format, ClipExport::withExtension(files.first(), format.ext), guard);
                     });
    dialog->open();
}

// A dialog already deleted reads as null through the QPointer, as does an unknown id.
ClipExportDialog* ExportPanels::panel(const QUuid& id) const { return m_panels.value(id); }

void ExportPanels::cancel(const QSet<QUuid>& ids)
{
    // Ids without an open dialog are skipped.
    for (const QUuid& id : ids)
        if (ClipExportDialog* dialog = m_panels.value(id))
            dialog->reject();
}

}  // namespace tz
