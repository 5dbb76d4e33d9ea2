#include "ClipExportDialog.h"

#include "FormatSelector.h"
#include "interface/InterfaceFont.h"
#include "interface/Surface.h"

#include <QAbstractItemView>
#include <QChildEvent>
#include <QComboBox>

namespace tz {
namespace {

// The owner's card colours as the roles Qt's stock widgets paint with.
QPalette themed(QPalette roles, const Palette& theme)
{
    const QColor panel = theme.panel().toRgb();
    const QColor base = theme.dark ? panel.darker(125) : QColor(Qt::white);
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        roles.setColor(role, panel);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        roles.setColor(role, theme.primaryText());
    roles.setColor(QPalette::Base, base);
    roles.setColor(QPalette::AlternateBase, panel);
    roles.setColor(QPalette::PlaceholderText, theme.secondaryText());
    roles.setColor(QPalette::Highlight, theme.accent());
    roles.setColor(QPalette::HighlightedText, Qt::white);
    for (const QPalette::ColorRole role : {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark})
        roles.setColor(role, theme.line());
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        roles.setColor(QPalette::Disabled, role, theme.secondaryText());
    // Every role marked as set: a pop-up's list resolves the roles that are not
    // against the toolkit's own menu palette (white, with a blue highlight).
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            if (role != QPalette::NoRole)
                roles.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                               roles.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
    return roles;
}

Palette ownerTheme(const QWidget* owner)
{
    if (const auto* card = owner ? owner->findChild<const Surface*>() : nullptr)
        return card->themePalette();
    return Surface::paletteFor(owner);
}

}  // namespace

ClipExportDialog::ClipExportDialog(std::vector<ClipExport::Format> options, QWidget* owner, const QString& folder)
    : QFileDialog(owner)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowModality(Qt::WindowModal);
    setFont(InterfaceFont::font(13));
    setPalette(themed(palette(), ownerTheme(owner)));
    setDirectory(folder);
    m_selector = new FormatSelector(this, std::move(options));
    // A pop-up's list draws its items in the toolkit's menu palette but for the
    // roles set on the list itself; what it inherits counts as unset.
    for (QComboBox* box : findChildren<QComboBox*>())
        box->view()->setPalette(palette());
}

bool ClipExportDialog::event(QEvent* event)
{
    // Its questions (replace a file?) are windows of their own, which inherit
    // neither palette nor font.
    if (event->type() == QEvent::ChildPolished) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (auto* window = qobject_cast<QWidget*>(child); window && window->isWindow()) {
            window->setPalette(palette());
            window->setFont(font());
        }
    }
    return QFileDialog::event(event);
}

}  // namespace tz
