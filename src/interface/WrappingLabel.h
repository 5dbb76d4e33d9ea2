#pragma once

#include <QLabel>

namespace tz {

// Plain text that wraps at the width its layout gives it and asks for the
// height that width needs, so a column of them inside a scroll view grows
// rather than cutting each to one line. Its own width is left to the layout.
// Selectable text breaks inside a word that alone is wider than the label.
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    WrappingLabel(const QString& text, const QFont& font, bool selectable, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // QLabel lays selectable text out in a document of its own, at word
    // boundaries only, and sets that again whenever the text or font changes;
    // once it has, the document is told to break a word that does not fit.
    // True when that changed the document.
    bool breakLongWords() const;
};

}  // namespace tz
