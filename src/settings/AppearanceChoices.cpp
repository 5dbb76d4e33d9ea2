/*
 * Lists the choices the Appearance page offers and maps icon values to a symbol and a label. The
 * lists are function-local static arrays, so the spans returned stay valid for the rest of the
 * program.
 */
#include "AppearanceChoices.h"

namespace tz::AppearanceChoices {

std::span<const AppearanceChoice> appearances()
{
    static const AppearanceChoice list[] = {
        {tz::Appearance::Light, QStringLiteral("Light")},
        {tz::Appearance::Dark, QStringLiteral("Dark")},
        {tz::Appearance::System, QStringLiteral("Auto")},
    };
    return list;
}

std::span<const ThemeChoice> themes()
{
    static const ThemeChoice list[] = {
        {tz::Theme::Native, QStringLiteral("macOS"), QStringLiteral("b2c4d1")},
        {tz::Theme::Orchid, QStringLiteral("Orchid"), QStringLiteral("b7a0d6")},
        {tz::Theme::Glass, QStringLiteral("Glass"), QStringLiteral("dfcaef")},
        {tz::Theme::Ink, QStringLiteral("Editorial"), QStringLiteral("b5a18c")},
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
    // Any icon value not matched above, "paste" included, gets "clipboard".
    return QStringLiteral("clipboard");
}

QString iconLabel(const QString& icon) { return icon + QStringLiteral(" icon"); }

// Every icon except "stack" allows the filled style.
bool filledStyleEnabled(const Preferences& prefs) { return prefs.icon != QLatin1String("stack"); }

}  // namespace tz::AppearanceChoices
