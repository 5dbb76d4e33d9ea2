#pragma once

#include <QPoint>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

class QMenu;

namespace tz {

class LoginSetting;
class ShortcutManager;
class Store;

// The tray icon and its menu. It shows the store's preferences, the login
// setting and the global shortcut, and sends what the user picks out as requests. GUI thread only.
class StatusItem : public QSystemTrayIcon {
    Q_OBJECT
public:
    // All three must outlive the item.
    StatusItem(const Store& store, LoginSetting& login, const ShortcutManager& shortcut, QObject* parent = nullptr);
    ~StatusItem() override;

    // Redraws the icon and the tooltip from the current preferences.
    void refresh();
    // A left click opens the window; a right click pops the menu up beside the
    // icon (at the pointer where the icon's place is not known).
    void click(bool rightButton);
    // A new menu built from the current state; the caller owns it.
    std::unique_ptr<QMenu> menu();

signals:
    void openRequested();
    void pauseRequested();
    void settingsRequested();
    void loginToggleRequested();
    void helpRequested();
    void quitRequested();

private:
    void popUpWaitingMenu();
    QPoint menuPosition(const QMenu& menu) const;

    const Store& m_store;
    LoginSetting& m_login;
    const ShortcutManager& m_shortcut;
    // A menu asked for while the focus was leaving our windows, and where it goes.
    std::unique_ptr<QMenu> m_waitingMenu;
    QPoint m_waitingMenuAt;
    QTimer m_menuWait;
};

}  // namespace tz
