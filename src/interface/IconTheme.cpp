/*
 * Picks an installed icon theme when Qt reports none or only "hicolor". It adds the home ".icons"
 * folder and every "icons" folder of the generic data locations to Qt's theme search paths, then
 * sets the first of six names whose "index.theme" exists under any path. Names are tried in list
 * order, and each name in every path, so list order decides.
 */
#include "IconTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>

namespace tz::IconTheme {

QString useInstalledWhenNoneConfigured()
{
    const QString configured = QIcon::themeName();
    // A theme the desktop configured other than "hicolor" is left alone and empty is returned.
    if (!configured.isEmpty() && configured != QLatin1String("hicolor"))
        return {};
    // Qt's offscreen platform searches no folder of the desktop's at all.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList desktop = QStringList{QDir::homePath() + QStringLiteral("/.icons")}
                                + QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                            QStandardPaths::LocateDirectory);
    // Qt's own paths stay first and none is added twice.
    for (const QString& path : desktop)
        if (!paths.contains(path))
            paths.append(path);
    QIcon::setThemeSearchPaths(paths);
    static const char* const common[] = {"Adwaita", "breeze", "Papirus", "elementary-xfce", "Tango", "gnome"};
    for (const char* name : common) {
        for (const QString& path : paths) {
            if (QFileInfo::exists(path + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/index.theme"))) {
                QIcon::setThemeName(QLatin1String(name));
                return QLatin1String(name);
            }
        }
    }
    return {};
}

}  // namespace tz::IconTheme
