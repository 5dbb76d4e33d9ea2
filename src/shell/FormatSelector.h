#pragma once

#include "core/ClipExport.h"

#include <QObject>

#include <vector>

class QComboBox;
class QFileDialog;

namespace tz {

// The format pop-up of an export dialog and what follows it: the dialog's file
// filter and its name field track the chosen format. Lives as long as the dialog.
class FormatSelector : public QObject {
    Q_OBJECT
public:
    // Adds the pop-up, listing the options' labels, to the dialog's layout and
    // applies the first option.
    FormatSelector(QFileDialog* panel, std::vector<ClipExport::Format> options);

    const std::vector<ClipExport::Format>& options() const { return m_options; }
    QComboBox* popUp() const { return m_popUp; }
    const ClipExport::Format& selected() const;

    // The pop-up chose option `index`.
    void changed(int index);

    // The name field's text for `format`, given the text it holds now.
    static QString nameFor(const ClipExport::Format& format, const QString& current);
    // The name the field starts with.
    static QString initialName(const ClipExport::Format& format);

private:
    void allow(const ClipExport::Format& format);
    QString name() const;
    void setName(const QString& name);

    QFileDialog* const m_panel;
    const std::vector<ClipExport::Format> m_options;
    QComboBox* m_popUp = nullptr;
};

}  // namespace tz
