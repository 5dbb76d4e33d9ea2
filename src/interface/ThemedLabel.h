#pragma once

#include <QWidget>

#include <functional>

namespace tz {

struct Palette;

// One line of text in a colour of the card's palette, read when painted; cut
// with "…" where it does not fit, or wrapped onto more lines when asked to.
class ThemedLabel : public QWidget {
    Q_OBJECT
public:
    using ColorRole = std::function<QColor(const Palette&)>;

    ThemedLabel(const QString& text, const QFont& font, ColorRole color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Wrapped text takes the height it needs for the width it is given.
    void setWordWrap(bool wrap);
    bool hasHeightForWidth() const override { return m_wrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    ColorRole m_color;
    bool m_wrap = false;
};

}  // namespace tz
