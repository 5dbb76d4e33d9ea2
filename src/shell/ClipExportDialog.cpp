#include "ClipExportDialog.h"

#include "FormatSelector.h"

namespace tz {

ClipExportDialog::ClipExportDialog(std::vector<ClipExport::Format> options, QWidget* owner) : QFileDialog(owner)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowModality(Qt::WindowModal);
    m_selector = new FormatSelector(this, std::move(options));
}

}  // namespace tz
