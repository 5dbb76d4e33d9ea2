#include "RichPreview.h"

#include "InterfaceFont.h"
#include "RichTextDocument.h"
#include "richtext/FlatRtfd.h"

namespace tz {
namespace {

// Pictures wider than the shelf are shrunk while decoding.
constexpr qreal maxPictureWidth = 193;

RichTextStyle shelfStyle()
{
    RichTextStyle style;
    style.font = InterfaceFont::font(13);
    style.secondaryLabel = RichTextDocument::secondaryLabel();
    style.underlineLinks = true;
    style.maxPictureWidth = maxPictureWidth;
    return style;
}

std::unique_ptr<QTextDocument> documentOf(const RichText& text)
{
    auto document = RichTextDocument::build(text, RichTextDocument::decodePictures(text, maxPictureWidth), shelfStyle());
    document->setDocumentMargin(0);
    return document;
}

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
    // A newer update supersedes this decoding: its result never arrives.
    m_work.run<DocumentHandoff>(
        [data] {
            const std::optional<RichText> text = FlatRtfd::read(data);
            return text ? DocumentHandoff(documentOf(*text)) : DocumentHandoff();
        },
        [this](DocumentHandoff decoded) {
            if (!decoded)
                return;
            show(decoded.take());
            emit shown();
        });
}

}  // namespace tz
