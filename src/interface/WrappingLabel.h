#pragma once

#include <QLabel>

namespace tz {

// Plain text that wraps at the width its layout gives it and asks for the
// height that width needs, so a column of them inside a scroll view grows
// rather than cutting each to one line. Its own width is left to the layout.
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    WrappingLabel(const QString& text, const QFont& font, bool selectable, QWidget* parent = nullptr);
};

}  // namespace tz
