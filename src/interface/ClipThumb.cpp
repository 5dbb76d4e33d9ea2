/*
 * Draws a clip's thumbnail well and keeps a small cache of scaled pictures. paint fills a well
 * with continuous corners. If the store has a picture for the clip, paint draws it scaled by
 * filled to cover the well at the device's pixel ratio and clipped to the well's shape. Otherwise
 * it outlines the well and shows the glyph that glyphFor picks for the clip's kind. filled caches
 * each picture by its source image and side, so repaints reuse the scaled copy.
 */
#include "ClipThumb.h"

#include "ContinuousCorners.h"
#include "InterfaceFont.h"
#include "Palette.h"
#include "Symbols.h"
#include "core/Store.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace tz {

QString ClipThumb::glyphFor(const QString& kind)
{
    // Kinds are matched by their exact names; a kind that matches no branch below gives "cube".
    static const QStringList textKinds = {QStringLiteral("Plain text"), QStringLiteral("Rich text"),
                                          QStringLiteral("Rich content"), QStringLiteral("Stack")};
    if (textKinds.contains(kind))
        return QStringLiteral("Aa");
    if (kind == QLatin1String("Files"))
        return QStringLiteral("doc");
    if (kind == QLatin1String("Image"))
        return QStringLiteral("photo");
    return QStringLiteral("cube");
}

void ClipThumb::paint(QPainter& painter, const QRectF& square, const Store& store, const Clip& clip,
                      const Palette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath well = continuousPath(square, cornerRadius);
    painter.fillPath(well, palette.soft());
    const auto thumbnail = store.thumbnails().constFind(clip.id);
    if (thumbnail != store.thumbnails().constEnd() && !thumbnail->isNull()) {
        // Scaling to device pixels keeps the picture sharp on dense screens: a 43-point well at
        // ratio 2 asks for 86 pixels.
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QImage picture = filled(*thumbnail, int(std::ceil(square.width() * dpr)));
        // Intersecting keeps any clip the caller has already set.
        painter.setClipPath(well, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(square, picture);
        // Restoring before the early return also removes the clip set above.
        painter.restore();
        return;
    }
    // The well's fill is also the hover fill and all but the shelf's colour: its
    // edge keeps it apart from either.
    painter.strokePath(continuousPath(square.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5),
                       QPen(palette.line(), 1));
    // "Aa" is drawn as text in the interface font; every other glyph name goes to Symbols.
    if (const QString glyph = glyphFor(clip.kind()); isTextGlyph(glyph)) {
        painter.setFont(InterfaceFont::font(glyphSize));
        painter.setPen(palette.secondaryText());
        painter.drawText(square, Qt::AlignCenter, glyph);
    } else {
        Symbols::paint(painter, glyph, square, palette.secondaryText(), glyphSize);
    }
    painter.restore();
}

QImage ClipThumb::filled(const QImage& source, int side)
{
    // The key combines the image's cache key with the side, so each source gets one entry per
    // device size.
    const QString key = QString::number(source.cacheKey()) + QLatin1Char('/') + QString::number(side);
    if (const QImage* cached = m_scaled.object(key))
        return *cached;
    // KeepAspectRatioByExpanding makes the shorter side equal to `side`, and the centre square is
    // then cut out. Example: a 200×100 source at side 86 becomes 172×86, and the copy starts at x
    // = 43.
    const QImage scaled = source.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage cropped = scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side);
    // QCache takes ownership of the new image and may drop older entries once more than 64 are
    // held.
    m_scaled.insert(key, new QImage(cropped));
    return cropped;
}

}  // namespace tz
