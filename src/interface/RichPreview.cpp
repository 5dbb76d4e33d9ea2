#include "RichPreview.h"

#include "RichTextDocument.h"
#include "richtext/FlatRtfd.h"

namespace tz {
namespace {

// Pictures wider than the shelf are shrunk while decoding.
constexpr qreal maxPictureWidth = 193;

}  // namespace

RichPreview::RichPreview(const QByteArray& data, QWidget* parent)
    : DocumentView(Sizing::Scroll, parent)
{
    setMinimumHeight(minimumHeight);
    setMaximumHeight(minimumHeight);
    updateData(data);
}

void RichPreview::updateData(const QByteArray& data)
{
    if (m_previous == data)
        return;
    m_previous = data;
    const int generation = ++m_generation;
    m_work.run<DocumentHandoff>(
        [data] {
            const std::optional<RichText> text = FlatRtfd::read(data);
            return text ? DocumentHandoff(RichTextDocument::build(*text, maxPictureWidth)) : DocumentHandoff();
        },
        [this, generation](DocumentHandoff decoded) {
            if (!decoded || generation != m_generation)
                return;
            show(decoded.take());
            emit shown();
        });
}

}  // namespace tz
