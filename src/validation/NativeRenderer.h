#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tz {

class LoginSetting;
class ShortcutManager;
class Store;

// The "--render-validation" mode: draws every view of the interface offscreen,
// in each theme, appearance, shelf layout and selection state, into PNG files
// under "docs/validation/native" of the current directory, over a transient
// store on its own pasteboard.
namespace NativeRenderer {

inline const QStringList themes
    = {QStringLiteral("native"), QStringLiteral("orchid"), QStringLiteral("glass"), QStringLiteral("ink")};
inline const QStringList appearances = {QStringLiteral("light"), QStringLiteral("dark")};
inline const QStringList settingsTabs
    = {QStringLiteral("General"), QStringLiteral("Appearance"), QStringLiteral("History"), QStringLiteral("About")};
inline constexpr QSize mainSize{476, 560};
inline constexpr QSize shelfSize{225, 460};
inline constexpr QSize settingsSize{710, 570};

// The views drawn. A family whose view is not built yet is left empty and
// contributes no images; the result line counts what was written.
struct Views {
    std::function<QWidget*(Store&)> main;
    std::function<QWidget*(Store&)> stack;
    std::function<QWidget*(Store&)> preview;
    // A settings view over the three objects, starting on `tab`.
    std::function<QWidget*(Store&, ShortcutManager&, LoginSetting&, const QString& tab)> settings;
};

// The whole mode. Prints its one result line; a failed condition ends the process.
void run();
// The mode over the given views, writing into `folder`; returns the number of images written.
int run(const Views& views, const QString& folder);

// Draws `view` (taken over and deleted) at `size` in the appearance `mode`
// ("dark" or anything else for light) into a PNG at `path`, after the store's
// background work (thumbnails) has settled. False when the file was not written.
bool render(QWidget* view, QSize size, const QString& mode, const QString& path, Store& store);

}  // namespace NativeRenderer
}  // namespace tz
