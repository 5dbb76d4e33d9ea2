#include "WrappingLabel.h"

namespace tz {

WrappingLabel::WrappingLabel(const QString& text, const QFont& font, bool selectable, QWidget* parent)
    : QLabel(parent)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (selectable)
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A size policy set after word wrap drops the height for width that word
    // wrap turned on; without it the layouts fall back to a one-line guess.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setWordWrap(true);
    setText(text);
}

}  // namespace tz
