#include "AppearanceChoices.h"

#include "core/Preferences.h"

namespace tz::AppearanceChoices {

std::span<const Appearance> appearances()
{
    static const Appearance list[] = {
        {QStringLiteral("light"), QStringLiteral("Light")},
        {QStringLiteral("dark"), QStringLiteral("Dark")},
        {QStringLiteral("system"), QStringLiteral("Auto")},
    };
    return list;
}

std::span<const Theme> themes()
{
    static const Theme list[] = {
        {QStringLiteral("native"), QStringLiteral("macOS"), QStringLiteral("b2c4d1")},
        {QStringLiteral("orchid"), QStringLiteral("Orchid"), QStringLiteral("b7a0d6")},
        {QStringLiteral("glass"), QStringLiteral("Glass"), QStringLiteral("dfcaef")},
        {QStringLiteral("ink"), QStringLiteral("Editorial"), QStringLiteral("b5a18c")},
    };
    return list;
}

std::span<const QString> icons()
{
    static const QString list[] = {
        QStringLiteral("feather"),
        QStringLiteral("stack"),
        QStringLiteral("copy"),
        QStringLiteral("paste"),
    };
    return list;
}

QString iconSymbol(const QString& icon)
{
    if (icon == QLatin1String("feather"))
        return {};
    if (icon == QLatin1String("stack"))
        return QStringLiteral("square.3.layers.3d");
    if (icon == QLatin1String("copy"))
        return QStringLiteral("doc.on.doc");
    return QStringLiteral("clipboard");
}

QString iconLabel(const QString& icon) { return icon + QStringLiteral(" icon"); }

bool filledStyleEnabled(const Preferences& prefs) { return prefs.icon != QLatin1String("stack"); }

}  // namespace tz::AppearanceChoices
