/*
 * Shows RTFD bytes in a fixed-height view that scrolls. updateData skips bytes equal to the last
 * ones. Otherwise it reads them with FlatRtfd on a background worker and builds a QTextDocument in
 * the shelf's style. The result callback shows the document and emits shown.
 */
#include "RichPreview.h"

#include "InterfaceFont.h"
#include "RichTextDocument.h"
#include "richtext/FlatRtfd.h"

#include <limits>

namespace tz {
namespace {

// Pictures wider than the shelf are shrunk while decoding.
constexpr qreal maxPictureWidth = 193;

// Every attachment is bounded to the shelf width, with no height limit, whatever its own size.
QSize pictureSize(const TextAttachment&) { return QSize(int(maxPictureWidth), std::numeric_limits<int>::max()); }

RichTextStyle shelfStyle()
{
    RichTextStyle style;
    style.font = InterfaceFont::font(13);
    style.secondaryLabel = RichTextDocument::secondaryLabel();
    style.underlineLinks = true;
    style.maxPictureWidth = maxPictureWidth;
    // An attachment without a picture shows as its file name in brackets.
    style.namesMissingPictures = true;
    return style;
}

std::unique_ptr<QTextDocument> documentOf(const RichText& text)
{
    // All the pictures of one preview share one budget.
    PictureBudget budget(PictureBudget::shelf);
    auto document =
        RichTextDocument::build(text, RichTextDocument::decodePictures(text, budget, pictureSize), shelfStyle());
    document->setDocumentMargin(0);
    return document;
}

}  // namespace

RichPreview::RichPreview(const QByteArray& data, QWidget* parent)
    : DocumentView(Sizing::Scroll, parent)
{
    // Equal minimum and maximum fix the height at 220, and longer text scrolls inside.
    setMinimumHeight(minimumHeight);
    setMaximumHeight(minimumHeight);
    updateData(data);
}

void RichPreview::updateData(const QByteArray& data)
{
    // m_previous starts empty, so the first call always decodes, even for empty bytes.
    if (m_previous == data)
        return;
    m_previous = data;
    // A newer update supersedes this decoding: its result never arrives.
    m_work.run<DocumentHandoff>(
        [data] {
            // Unreadable bytes give an empty handoff, which the callback ignores, so the previous
            // document stays shown.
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
