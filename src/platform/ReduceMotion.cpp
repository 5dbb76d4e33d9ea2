/*
 * Reads the KDE and GTK settings files under the XDG config folder to tell whether the desktop
 * asks for no animations; KDE's answer is checked first.
 */
#include "ReduceMotion.h"

#include "Paths.h"

#include <QFileInfo>
#include <QSettings>

namespace tz::ReduceMotion {
namespace {

QVariant readSetting(const QString& file, const QString& key)
{
    if (!QFileInfo(file).isFile())
        return {};
    return QSettings(file, QSettings::IniFormat).value(key);
}

}  // namespace

bool isOn()
{
    const QString config = Paths::configHome();
    bool ok = false;
    const double factor =
        readSetting(config + QStringLiteral("/kdeglobals"), QStringLiteral("KDE/AnimationDurationFactor")).toDouble(&ok);
    // A factor of 0 means instant; a missing or non-numeric value leaves ok false and falls
    // through to GTK.
    if (ok && factor == 0)
        return true;
    const QString gtk =
        readSetting(config + QStringLiteral("/gtk-3.0/settings.ini"), QStringLiteral("Settings/gtk-enable-animations"))
            .toString()
            .trimmed()
            .toLower();
    return gtk == QLatin1String("false") || gtk == QLatin1String("0");
}

}  // namespace tz::ReduceMotion
