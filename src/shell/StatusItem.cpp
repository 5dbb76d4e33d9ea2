#include "StatusItem.h"

#include "StatusIcon.h"
#include "core/Store.h"
#include "interface/SystemAppearance.h"
#include "platform/LoginSetting.h"
#include "platform/SystemTray.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>

namespace tz {

StatusItem::StatusItem(const Store& store, LoginSetting& login, QObject* parent)
    : QSystemTrayIcon(parent), m_store(store), m_login(login)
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
    // "Open Tezmorin" shows the global shortcut here once it exists.
    menu->addAction(QStringLiteral("Open Tezmorin"), this, &StatusItem::openRequested);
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
