/*
 * Turns a RichText into a QTextDocument. Each text run becomes characters whose format is built
 * from its style. Each attachment becomes either an inline image registered as a document resource
 * or, with no picture, its placeholder character. build wraps fill with undo turned off and fixed
 * frame margins.
 */
#include "ViewerDocument.h"

#include "platform/ImageInfo.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QUrl>

namespace tz::ViewerDocument {
namespace {

// An Rgb colour is used as given. The Label semantic colour maps to the palette's text colour and
// any other semantic colour to the placeholder colour. Any other variant falls back to the text
// colour.
QColor colorOf(const TextColor& color, const QPalette& palette)
{
    if (const auto* rgb = std::get_if<Rgb>(&color))
        return QColor(rgb->red, rgb->green, rgb->blue);
    if (const auto* semantic = std::get_if<SemanticColor>(&color))
        return palette.color(*semantic == SemanticColor::Label ? QPalette::Text : QPalette::PlaceholderText);
    return palette.color(QPalette::Text);
}

QTextCharFormat charFormat(const TextStyle& style, const QPalette& palette)
{
    QTextCharFormat format;
    QFont font;
    if (!style.family.isEmpty())
        font.setFamilies({style.family});
    // The point size is used as a pixel size, rounded and kept at least 1, so 0.4 still gives a
    // 1-pixel font.
    font.setPixelSize(std::max(1, int(std::lround(style.pointSize))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strike);
    format.setFont(font);
    format.setForeground(colorOf(style.color, palette));
    if (style.background)
        format.setBackground(QColor(style.background->red, style.background->green, style.background->blue));
    // Only the sign of the baseline offset counts: any rise is superscript and any drop is
    // subscript.
    if (style.baselineOffset > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (style.baselineOffset < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (!style.link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(style.link);
    }
    return format;
}

}  // namespace

void fill(QTextDocument& document, const RichText& text, const std::vector<QImage>& pictures, const QPalette& palette)
{
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    std::size_t picture = 0;
    // room counts the UTF-16 units still allowed. A run is cut to what is left and each attachment
    // costs one unit; once room reaches zero, the remaining elements are dropped.
    qsizetype room = shownLength;
    for (const RichText::Element& element : text.elements()) {
        if (room <= 0)
            break;
        if (const auto* run = std::get_if<TextRun>(&element)) {
            const QString part = run->text.size() <= room ? run->text : run->text.left(room);
            room -= part.size();
            cursor.insertText(part, charFormat(run->style, palette));
            continue;
        }
        --room;
        const auto& attachment = std::get<TextAttachment>(element);
        // The picture index advances for every attachment, shown or not, so it always matches the
        // attachment's position in pictures.
        const std::size_t index = picture++;
        // A supplied non-null picture wins. Otherwise the attachment's bytes are decoded, and with
        // neither the image stays null.
        const QImage image =
            index < pictures.size() && !pictures[index].isNull() ? pictures[index] : attachment.bytes ? ImageInfo::decodeUpright(*attachment.bytes) : QImage();
        if (image.isNull()) {
            // An attachment without a picture still holds its place.
            cursor.insertText(QString(QChar(RichText::attachmentCharacter)));
            continue;
        }
        // Each image is named by its attachment index, so names are distinct within one document.
        const QUrl name(QStringLiteral("tz-attachment:%1").arg(index));
        document.addResource(QTextDocument::ImageResource, name, image);
        QTextImageFormat format;
        format.setName(name.toString());
        // Empty bounds mean the picture's own pixel size is used.
        const QSizeF size = attachment.bounds.isEmpty() ? QSizeF(image.size()) : attachment.bounds;
        format.setWidth(size.width());
        format.setHeight(size.height());
        cursor.insertImage(format);
    }
    cursor.endEditBlock();
}

std::unique_ptr<QTextDocument> build(const RichText& text, const std::vector<QImage>& pictures, const QPalette& palette)
{
    auto document = std::make_unique<QTextDocument>();
    // Undo is turned off before filling, so the insertions build no undo history.
    document->setUndoRedoEnabled(false);
    fill(*document, text, pictures, palette);
    QTextFrameFormat insets = document->rootFrame()->frameFormat();
    insets.setLeftMargin(24);
    insets.setRightMargin(24);
    insets.setTopMargin(20);
    insets.setBottomMargin(20);
    document->rootFrame()->setFrameFormat(insets);
    return document;
}

}  // namespace tz::ViewerDocument
