#pragma once

#include <QWidget>

#include <functional>

namespace tz {

struct Palette;

// One line of text in a colour of the card's palette, read when painted.
class ThemedLabel : public QWidget {
    Q_OBJECT
public:
    using ColorRole = std::function<QColor(const Palette&)>;

    ThemedLabel(const QString& text, const QFont& font, ColorRole color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    ColorRole m_color;
};

}  // namespace tz
