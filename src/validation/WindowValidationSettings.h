#pragma once

#include <QString>

class QWidget;

namespace tz {

class ClipWindow;
class LoginSetting;
class ShortcutManager;
class Store;

// The settings window's part of the window checks: for "light" then "dark",
// a window from the production factory, laid out but never shown, with its
// levels, its GEOMETRY line, its fixed size, its three window buttons inside
// the content, a snapshot of its frame, and its staying hidden.
namespace WindowValidationSettings {

struct Fixtures {
    Store& store;  // the window-tests store; its appearance preference is set for each window
    ShortcutManager& shortcut;
    LoginSetting& login;
    const ClipWindow& mainDouble;
    const QWidget& viewerPanel;
    QString snapshotFolder;
};

void run(const Fixtures& fixtures);

}  // namespace WindowValidationSettings
}  // namespace tz
