#pragma once

#include <QLabel>

class QTextLayout;

namespace tz {

// Plain text that wraps at the width its layout gives it, between words where
// it can and inside a word only when that word alone is wider than the label,
// so a long name without spaces shows whole instead of cut at the edge. It
// asks for the height that width needs; its own width is left to the layout.
class BreakingLabel : public QLabel {
    Q_OBJECT
public:
    BreakingLabel(const QString& text, const QFont& font, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out in lines of `width`; returns their height.
    qreal layOut(QTextLayout& layout, qreal width) const;
};

}  // namespace tz
