#pragma once

#include <QAbstractButton>

#include <array>

namespace tz {

// The history-order button's picture: an arrow and three bars that shrink in
// the direction of the order (down and 10-7-4 for newest first). Painted in a
// 25 × 30 frame; the widget is the plain button that carries it.
class SortGlyph : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize frame{25, 30};

    explicit SortGlyph(bool newest, QWidget* parent = nullptr);

    bool newest() const { return m_newest; }
    void setNewest(bool newest);

    static QString arrowSymbol(bool newest);
    static std::array<qreal, 3> barWidths(bool newest);
    static QString toolTipFor(bool newest);

    QSize sizeHint() const override { return frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_newest;
};

}  // namespace tz
