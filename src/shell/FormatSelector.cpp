/*
 * Adds a format pop-up to a QFileDialog and keeps the dialog's name filter, default suffix and
 * name field in step with it. The constructor puts the pop-up where Qt's file type combo sat when
 * the grid layout has one, then applies the first option. Each activation goes through changed,
 * which reads the current name, applies the new filter and writes back a name for the format.
 * selected maps the pop-up's index into the options fixed at construction.
 */
#include "FormatSelector.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace tz {
namespace {

QString withoutExtension(const QString& name)
{
    const QString ext = ClipExport::pathExtension(name);
    // Drops the extension and its dot: "clip.png" gives "clip"; a name without an extension comes
    // back unchanged.
    return ext.isEmpty() ? name : name.left(name.size() - ext.size() - 1);
}

QString nameFilter(const ClipExport::Format& format)
{
    // Label "Text" with ext "txt" gives "Text (*.txt)"; an empty ext gives "Text (*)", matching
    // any file.
    const QString pattern = format.ext.isEmpty() ? QStringLiteral("*") : QStringLiteral("*.") + format.ext;
    return format.label + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

// The name field of Qt's own (non-native) dialog; it has no public accessor.
QLineEdit* nameField(const QFileDialog* panel)
{
    // Null for a native dialog; name and setName then fall back to selectedFiles and selectFile.
    return panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

}  // namespace

FormatSelector::FormatSelector(QFileDialog* panel, std::vector<ClipExport::Format> options)
    : QObject(panel), m_panel(panel), m_options(std::move(options))
{
    m_popUp = new QComboBox(panel);
    m_popUp->setMinimumWidth(230);
    for (const ClipExport::Format& format : m_options)
        m_popUp->addItem(format.label);
    // activated fires on the user's choice, not on index changes made from code.
    connect(m_popUp, &QComboBox::activated, this, &FormatSelector::changed);
    // The pop-up takes the place of Qt's own file type chooser, so the dialog
    // offers one: Qt's stays in a hidden holder, where it may show itself
    // without appearing.
    auto* types = panel->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    // When there is no combo or no grid this is false; replaceWidget hands back the layout item
    // that held the old combo, and deleting it frees only the item.
    if (QLayoutItem* replaced = types && grid ? grid->replaceWidget(types, m_popUp) : nullptr) {
        delete replaced;
        auto* holder = new QWidget(panel);
        holder->hide();
        // Reparenting into the hidden holder keeps the combo alive for the dialog's own code while
        // it stays out of view.
        types->setParent(holder);
        if (auto* label = panel->findChild<QLabel*>(QStringLiteral("fileTypeLabel"))) {
            label->setText(QStringLiteral("Format:"));
            // The label's mnemonic now moves focus to the new pop-up.
            label->setBuddy(m_popUp);
        }
    } else if (grid) {
        // Without Qt's combo, the pop-up goes on a new last row, second column.
        grid->addWidget(m_popUp, grid->rowCount(), 1);
    } else if (panel->layout()) {
        panel->layout()->addWidget(m_popUp);
    }
    // With no options, no filter or name is applied.
    if (!m_options.empty()) {
        allow(m_options.front());
        setName(initialName(m_options.front()));
    }
}

const ClipExport::Format& FormatSelector::selected() const
{
    // An index of -1, as an empty pop-up reports, reads as the first option.
    return m_options.at(size_t(std::max(m_popUp->currentIndex(), 0)));
}

void FormatSelector::changed(int index)
{
    // Indices outside the options are ignored.
    if (index < 0 || size_t(index) >= m_options.size())
        return;
    const ClipExport::Format& format = m_options[size_t(index)];
    // Read before the filter changes: Qt rewrites the name's extension itself.
    const QString current = name();
    allow(format);
    // Writing the name after the filter change replaces whatever extension Qt put in the field.
    setName(nameFor(format, current));
}

QString FormatSelector::nameFor(const ClipExport::Format& format, const QString& current)
{
    // A format naming its own file always proposes that file's last path component, discarding
    // what the user typed.
    if (format.file)
        return ClipExport::lastPathComponent(*format.file);
    const QString base = withoutExtension(current);
    // Current "notes.txt" with ext "md" gives "notes.md"; with an empty ext, "notes".
    return format.ext.isEmpty() ? base : base + QLatin1Char('.') + format.ext;
}

QString FormatSelector::initialName(const ClipExport::Format& format)
{
    if (format.file)
        return ClipExport::lastPathComponent(*format.file);
    // With ext "png" the field starts as "Tezmorin.png".
    return QStringLiteral("Tezmorin.") + format.ext;
}

void FormatSelector::allow(const ClipExport::Format& format)
{
    m_panel->setNameFilter(nameFilter(format));
    // QFileDialog appends the default suffix when the typed name has none.
    m_panel->setDefaultSuffix(format.ext);
}

QString FormatSelector::name() const
{
    if (const QLineEdit* field = nameField(m_panel))
        return field->text();
    const QStringList files = m_panel->selectedFiles();
    // Without the name field, the first selected file's name stands in; empty when nothing is
    // selected.
    return files.isEmpty() ? QString() : QFileInfo(files.first()).fileName();
}

void FormatSelector::setName(const QString& name)
{
    if (QLineEdit* field = nameField(m_panel))
        field->setText(name);
    else
        m_panel->selectFile(name);
}

}  // namespace tz
