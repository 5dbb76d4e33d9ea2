#include "InterfaceFont.h"

#include <QFontDatabase>
#include <QFontInfo>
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
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace tz::InterfaceFont
