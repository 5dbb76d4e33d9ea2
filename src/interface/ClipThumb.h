#pragma once

#include <QCache>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace tz {

class Store;
struct Clip;
struct Palette;

// The square thumbnail well of a clip (43 in a history row, 28 in the stack
// shelf): the store's cached picture, filled and cropped, or a glyph for the
// clip's kind on the `soft` well. Showing a thumbnail is what asks the store to
// make one; see `HistoryListView`.
class ClipThumb {
public:
    static constexpr qreal cornerRadius = 9;
    static constexpr qreal glyphSize = 20;

    // Draws the thumbnail of `clip` into `square`.
    void paint(QPainter& painter, const QRectF& square, const Store& store, const Clip& clip, const Palette& palette);

    // What stands in for a missing picture: "Aa" for the text kinds, else the
    // name of a symbol ("doc", "photo" or "cube").
    static QString glyphFor(const QString& kind);
    static bool isTextGlyph(const QString& glyph) { return glyph == QLatin1String("Aa"); }

private:
    QImage filled(const QImage& source, int side);

    // Scaled pictures by source image and side in device pixels.
    QCache<QString, QImage> m_scaled{64};
};

}  // namespace tz
