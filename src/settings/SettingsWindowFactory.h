#pragma once

#include <memory>

namespace tz {

class LoginSetting;
class SettingsWindow;
class ShortcutManager;
class Store;

namespace SettingsWindowFactory {

// A new settings window over the three objects, starting on "General", with
// the appearance the preferences ask for. It is neither shown nor centred.
std::unique_ptr<SettingsWindow> make(Store* store, ShortcutManager* shortcut, LoginSetting* login);

}  // namespace SettingsWindowFactory
}  // namespace tz
