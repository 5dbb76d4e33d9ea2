#include "StatusItem.h"

#include "StatusIcon.h"
#include "TrayMenuPlacement.h"
#include "core/Store.h"
#include "interface/SystemAppearance.h"
#include "platform/LoginSetting.h"
#include "platform/ShortcutManager.h"
#include "platform/SystemTray.h"
#include "platform/WindowSystem.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWindow>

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
    m_menuWait.setSingleShot(true);
    m_menuWait.setInterval(500);
    connect(&m_menuWait, &QTimer::timeout, this, &StatusItem::popUpWaitingMenu);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &StatusItem::popUpWaitingMenu);
    // The icon is drawn in the desktop's text colour, so it follows the desktop's
    // light or dark switch.
    connect(&SystemAppearance::instance(), &SystemAppearance::changed, this, &StatusItem::refresh);
    // The icon before showing it, else Qt complains about an empty one.
    refresh();
}

StatusItem::~StatusItem() = default;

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
    if (m_waitingMenu)
        return;
    // The menu lives only while it is open.
    m_waitingMenu = menu();
    m_waitingMenu->setAttribute(Qt::WA_DeleteOnClose);
    m_waitingMenuAt = menuPosition(*m_waitingMenu);
    // Qt keeps a window of ours focused for a moment after the X focus has left
    // it, then deactivates the application, which closes every popup. A click
    // handled in between (a busy application whose window just lost the focus)
    // would give a menu that closes at once: it waits until Qt has let go, at most
    // half a second.
    if (QGuiApplication::focusWindow() && !WindowSystem::holdsInputFocus())
        m_menuWait.start();
    else
        popUpWaitingMenu();
}

QPoint StatusItem::menuPosition(const QMenu& menu) const
{
    // A tray that tells no place for its icons (a StatusNotifierItem host) leaves the pointer.
    const QRect icon = geometry();
    const QScreen* screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (!screen)
        return QCursor::pos();
    return TrayMenuPlacement::topLeft(icon, SystemTray::panelAround(icon).value_or(icon), menu.sizeHint(),
                                      screen->geometry());
}

void StatusItem::popUpWaitingMenu()
{
    m_menuWait.stop();
    if (m_waitingMenu)
        m_waitingMenu.release()->popup(m_waitingMenuAt);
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
