#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace tz {

// The decoded pixels of one view, within a total. Each picture's size is read
// from its header first; it is decoded at the size it is shown, never above
// its own, and only while the total stays within the budget. A picture beyond
// it is not decoded at all: the caller shows the refusal in its place.
class PictureBudget {
public:
    static constexpr qint64 viewBytes = qint64(512) << 20;

    explicit PictureBudget(qint64 bytes = viewBytes) : m_remaining(bytes) {}

    struct Picture {
        QImage image;     // upright, in a format that paints without conversion; null when not shown
        QSize pixels;     // the picture's own size after orientation; invalid when the header gives none
        QString refusal;  // set when the picture decodes but is beyond the budget
    };

    // The picture of `bytes` at most `shown` large (keeping its proportions), or
    // at its own size when `shown` is invalid. Any thread.
    Picture decode(const QByteArray& bytes, QSize shown = {});
    // The picture's own size after orientation, from its header alone.
    static std::optional<QSize> declaredSize(const QByteArray& bytes);
    qint64 remaining() const { return m_remaining; }

    // What stands for a picture beyond the budget: in text, and in place of a whole image.
    static QString placeholder(QSize pixels);
    static QString imageRefusal(QSize pixels);

private:
    qint64 m_remaining;
};

}  // namespace tz
