/*
 * Describes each connected screen as a DisplayConfiguration and folds a set of them into one text
 * key. current() reads the screens through the display identity, descriptor() renders one screen's
 * id, frame, scale and pixel size, and key() sorts those descriptors so the same screens give the
 * same key in whatever order Qt lists them.
 */
#include "DisplayConfiguration.h"

#include "platform/DisplayIdentity.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tz {

QString DisplayConfiguration::formatNumber(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // to_chars writes the shortest round-trip form, so 2.0 comes out as "2" and gets ".0"
    // appended; 1.5, 1e+20, inf and nan stay as written.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString DisplayConfiguration::descriptor() const
{
    const ScreenRect f = frame.standardized();
    const QChar comma(QLatin1Char(','));
    const QChar colon(QLatin1Char(':'));
    // The position comes from the raw frame, the width and height from the standardized one.
    return id + colon + formatNumber(frame.x) + comma + formatNumber(frame.y) + comma + formatNumber(f.width) + comma
           + formatNumber(f.height) + colon + formatNumber(scale) + colon + QString::number(pixelWidth)
           + QLatin1Char('x') + QString::number(pixelHeight);
}

QString DisplayConfiguration::key(const std::vector<DisplayConfiguration>& screens)
{
    std::vector<QByteArray> descriptors;
    for (const DisplayConfiguration& screen : screens)
        descriptors.push_back(screen.descriptor().toUtf8());
    // Byte order, as the key is compared between runs.
    std::sort(descriptors.begin(), descriptors.end());
    // Example: two screens give "v1|a|b" with a before b in byte order; no screens give just "v1".
    QByteArray key("v1");
    for (const QByteArray& descriptor : descriptors)
        key += '|' + descriptor;
    return QString::fromUtf8(key);
}

std::vector<DisplayConfiguration> DisplayConfiguration::current(const DisplayIdentity& identity)
{
    std::vector<DisplayConfiguration> configurations;
    const QRectF primary = ScreenRect::primaryGeometry();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const DisplayDescription description = identity.describe(*screen);
        configurations.push_back({description.id, ScreenRect::fromQt(QRectF(screen->geometry()), primary),
                                  ScreenRect::fromQt(QRectF(screen->availableGeometry()), primary),
                                  screen->devicePixelRatio(), description.pixelWidth, description.pixelHeight});
    }
    return configurations;
}

}  // namespace tz
