#pragma once

#include <QAbstractButton>

#include <functional>

namespace tz {

struct Palette;

// A plain button that shows one symbol, centred in its fixed frame, in a colour
// taken from the card's palette.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    using ColorRole = std::function<QColor(const Palette&)>;

    SymbolButton(const QString& symbol, qreal pointSize, QSize frame, ColorRole color, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_pointSize;
    QSize m_frame;
    ColorRole m_color;
};

}  // namespace tz
