#pragma once

#include <QAbstractButton>

#include <functional>

namespace tz {

struct Palette;

// A plain button that is only its text, in a colour of the card's palette.
class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    using ColorRole = std::function<QColor(const Palette&)>;

    TextButton(const QString& text, const QFont& font, ColorRole color, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRole m_color;
};

}  // namespace tz
