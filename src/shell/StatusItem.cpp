#include "StatusItem.h"

#include "StatusIcon.h"
#include "core/Store.h"
#include "interface/SystemAppearance.h"
#include "platform/LoginSetting.h"
#include "platform/ShortcutManager.h"
#include "platform/SystemTray.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>

namespace tz {
namespace {

// The shortcut as the menu's key: its label's key with the modifiers it maps to.
QKeySequence keyEquivalent(const KeyBinding& binding)
{
    if (binding.label.isEmpty())
        return {};
    Qt::KeyboardModifiers modifiers;
    if (binding.modifiers & KeyBinding::command)
        modifiers |= Qt::ControlModifier;
    if (binding.modifiers & KeyBinding::option)
        modifiers |= Qt::AltModifier;
    if (binding.modifiers & KeyBinding::control)
        modifiers |= Qt::MetaModifier;
    if (binding.modifiers & KeyBinding::shift)
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(binding.label.at(0).toUpper().unicode())));
}

}  // namespace

StatusItem::StatusItem(const Store& store, LoginSetting& login, const ShortcutManager& shortcut, QObject* parent)
    : QSystemTrayIcon(parent), m_store(store), m_login(login), m_shortcut(shortcut)
{
    connect(this, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
            click(reason == QSystemTrayIcon::Context);
    });
    // The icon is drawn in the desktop's text colour, so it follows the desktop's
    // light or dark switch.
    connect(&SystemAppearance::instance(), &SystemAppearance::changed, this, &StatusItem::refresh);
    // The icon before showing it, else Qt complains about an empty one.
    refresh();
}

void StatusItem::refresh()
{
    const Preferences& prefs = m_store.prefs();
    // The tray paints no template images: draw in the colour the tray asks for;
    // when it does not say, in the desktop's text colour with a halo, since the
    // panel may be dark in a light desktop or the other way round.
    const std::optional<QColor> trayInk = SystemTray::foreground();
    setIcon(StatusIcon::image(prefs, trayInk.value_or(QApplication::palette().color(QPalette::WindowText)), !trayInk));
    setToolTip(StatusIcon::tooltip(prefs));
}

void StatusItem::click(bool rightButton)
{
    if (!rightButton) {
        emit openRequested();
        return;
    }
    // The menu lives only while it is open.
    QMenu* popup = menu().release();
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->popup(QCursor::pos());
}

std::unique_ptr<QMenu> StatusItem::menu()
{
    m_login.refresh();
    auto menu = std::make_unique<QMenu>();
    QAction* open = menu->addAction(QStringLiteral("Open Tezmorin"), this, &StatusItem::openRequested);
    if (const std::optional<KeyBinding>& binding = m_shortcut.binding())
        open->setShortcut(keyEquivalent(*binding));
    menu->addAction(m_store.prefs().paused ? QStringLiteral("Resume capture") : QStringLiteral("Pause capture"), this,
                    &StatusItem::pauseRequested);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), this,
                    &StatusItem::settingsRequested);
    QAction* login = menu->addAction(QStringLiteral("Launch at login"), this, &StatusItem::loginToggleRequested);
    login->setCheckable(true);
    login->setChecked(m_login.isEnabled());
    menu->addSeparator();
    menu->addAction(QStringLiteral("How to use"), this, &StatusItem::helpRequested);
    menu->addAction(QStringLiteral("Quit Tezmorin"), QKeySequence(Qt::CTRL | Qt::Key_Q), this,
                    &StatusItem::quitRequested);
    return menu;
}

}  // namespace tz
