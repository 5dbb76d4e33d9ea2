#pragma once

#include <QIcon>
#include <QImage>
#include <QWidget>

class QPainter;

namespace tz {

// The application's mark: a gradient tile with a white feather, s × s points.
// The widget is larger by `shadowMargin` on every side so that the mark's
// shadow is not cut off; place it with that margin in mind.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(qreal size, QWidget* parent = nullptr);

    qreal markSize() const { return m_size; }
    QSize sizeHint() const override;

    // Draws the mark, with its shadows, in the s × s square at `topLeft`.
    static void paint(QPainter& painter, QPointF topLeft, qreal size, bool shadows = true);
    // The application's icon, `pixels` square: the mark without its outer
    // shadow, inset by a sixteenth on every side (in whole pixels) as icon
    // themes draw theirs; below `smallIconPixels` drawn for its few pixels.
    static QImage appIcon(int pixels);
    static constexpr int smallIconPixels = 32;
    static QIcon appIconSet();

    // The mark's proportions, for a mark of size s.
    static qreal cornerRadius(qreal s) { return 0.27 * s; }
    static qreal featherLineWidth(qreal s) { return 0.045 * s; }
    static qreal featherPadding(qreal s) { return 0.21 * s; }
    static qreal shadowRadius(qreal s) { return 0.12 * s; }
    static qreal shadowOffset(qreal s) { return 0.05 * s; }
    // Room around the tile that its shadow can reach.
    static int shadowMargin(qreal s);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void paintSmall(QPainter& painter, const QRectF& tile);

    qreal m_size;
};

}  // namespace tz
