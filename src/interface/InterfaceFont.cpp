#include "InterfaceFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tz::InterfaceFont {

QString family()
{
    static const QString chosen = [] {
        if (QFontDatabase::families().contains(QStringLiteral("Inter")))
            return QStringLiteral("Inter");
        QFont sans;
        sans.setStyleHint(QFont::SansSerif);
        return QFontInfo(sans).family();
    }();
    return chosen;
}

QFont font(qreal points, QFont::Weight weight)
{
    QFont font(family());
    font.setPixelSize(std::max(1, int(std::lround(points))));
    font.setWeight(weight);
    // At 1× Inter's 10–13 px text is soft unhinted: full hinting puts its stems on
    // the pixel grid. At 2× the grid is fine enough, and full hinting only
    // distorts the small sizes and their spacing.
    const bool highDensity = qGuiApp && qGuiApp->devicePixelRatio() >= 1.5;
    font.setHintingPreference(highDensity ? QFont::PreferNoHinting : QFont::PreferFullHinting);
    return font;
}

}  // namespace tz::InterfaceFont
