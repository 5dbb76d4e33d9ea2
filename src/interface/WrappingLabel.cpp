#include "WrappingLabel.h"

#include <QTextDocument>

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

bool WrappingLabel::breakLongWords() const
{
    QTextDocument* document = findChild<QTextDocument*>();
    if (!document)
        return false;
    QTextOption option = document->defaultTextOption();
    if (option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere)
        return false;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    return true;
}

int WrappingLabel::heightForWidth(int width) const
{
    // QLabel lays a changed text out first; then it is measured again, broken.
    const int height = QLabel::heightForWidth(width);
    return breakLongWords() ? QLabel::heightForWidth(width) : height;
}

void WrappingLabel::paintEvent(QPaintEvent* event)
{
    QLabel::heightForWidth(width());
    breakLongWords();
    QLabel::paintEvent(event);
}

}  // namespace tz
