#pragma once

#include <QWidget>

namespace tz {

class LoginSetting;
class ShortcutManager;
class Store;

// The General page: the STARTUP card (launch at login with its error line,
// capture), the WORKSPACE card (history limit, previews, layout wells, history
// order) and the shortcut card. Every control reads and writes the objects it
// is given.
class SettingsGeneralPage : public QWidget {
    Q_OBJECT
public:
    SettingsGeneralPage(Store* store, ShortcutManager* shortcut, LoginSetting* login, QWidget* parent = nullptr);
};

}  // namespace tz
