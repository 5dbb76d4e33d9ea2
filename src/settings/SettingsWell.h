#pragma once

#include <QAbstractButton>

#include <functional>

namespace tz {

struct Palette;

// A selectable well: a picture with a label under it. The selected well gets a
// ring around its picture: with no ring colour given, 087dff, 3 wide and 3
// outside the picture; with one, that colour, 2 wide on the picture's edge. The
// label is 11 pt, medium and primary when selected, regular and secondary
// otherwise. Wells share the width their row gives them.
class SettingsWell : public QAbstractButton {
    Q_OBJECT
public:
    using Picture = std::function<void(QPainter&, const QRectF&, const Palette&)>;
    using Ring = std::function<QColor(const Palette&)>;

    // Room above and beside the picture for the outside ring; a well whose ring
    // lies on the picture's edge needs none.
    static constexpr int ringMargin = 5;
    static constexpr int labelSpacing = 7;

    SettingsWell(const QString& label, qreal pictureHeight, Picture picture, Ring ring = {},
                 QWidget* parent = nullptr);

    QString label() const { return text(); }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The picture's rectangle inside the well.
    QRectF pictureRect() const;
    // Colour, width and rectangle of the ring for the palette; the colour is
    // transparent when the well is not selected.
    struct RingStroke {
        QColor color;
        qreal width;
        QRectF rect;
    };
    RingStroke ringStroke(const Palette& palette) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    int margin() const { return m_ring ? 0 : ringMargin; }

    qreal m_pictureHeight;
    Picture m_picture;
    Ring m_ring;
    bool m_selected = false;
};

}  // namespace tz
