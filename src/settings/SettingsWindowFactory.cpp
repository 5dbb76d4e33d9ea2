/*
 * Builds a settings window around a new settings view, with the store's appearance (Light without
 * a store) and a full-size geometry at the origin.
 */
#include "SettingsWindowFactory.h"

#include "SettingsView.h"
#include "SettingsWindow.h"
#include "core/Store.h"

namespace tz {

std::unique_ptr<SettingsWindow> SettingsWindowFactory::make(Store* store, ShortcutManager* shortcut,
                                                            LoginSetting* login)
{
    auto window = std::make_unique<SettingsWindow>(new SettingsView(store, shortcut, login));
    window->setAppearance(store ? store->prefs().appearance : Appearance::Light);
    window->setGeometry(QRect(QPoint(0, 0), SettingsWindow::fullSize));
    return window;
}

}  // namespace tz
