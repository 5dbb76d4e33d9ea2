#include "RichTextDocument.h"

#include "InterfaceFont.h"
#include "platform/ImageInfo.h"
#include "richtext/RichText.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextCursor>
#include <QUrl>

#include <cmath>

namespace tz::RichTextDocument {
namespace {

QColor rgb(const Rgb& color) { return QColor(color.red, color.green, color.blue); }

QTextCharFormat formatOf(const TextStyle& style)
{
    QTextCharFormat format;
    QFont font = style.family.isEmpty() ? InterfaceFont::font(style.pointSize) : QFont(style.family);
    font.setPixelSize(std::max(1, int(std::lround(style.pointSize))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    format.setFont(font);
    format.setFontUnderline(style.underline || !style.link.isEmpty());
    format.setFontStrikeOut(style.strike);
    if (const auto* color = std::get_if<Rgb>(&style.color))
        format.setForeground(rgb(*color));
    else if (const auto* semantic = std::get_if<SemanticColor>(&style.color); semantic && *semantic == SemanticColor::SecondaryLabel)
        format.setForeground(secondaryLabel());
    if (style.background)
        format.setBackground(rgb(*style.background));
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

// The picture at most `maxWidth` wide; decoding at the reduced size where the format allows.
QImage picture(const QByteArray& bytes, qreal maxWidth)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(imageAllocationLimitMiB);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > maxWidth)
        reader.setScaledSize(size.scaled(int(maxWidth), size.height(), Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && image.width() > maxWidth)
        image = image.scaledToWidth(int(maxWidth), Qt::SmoothTransformation);
    return image;
}

}  // namespace

QColor secondaryLabel() { return QColor(0x8e, 0x8e, 0x93); }

std::unique_ptr<QTextDocument> build(const RichText& text, qreal maxPictureWidth)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    int pictures = 0;
    for (const RichText::Element& element : text.elements()) {
        if (const auto* run = std::get_if<TextRun>(&element)) {
            cursor.insertText(run->text, formatOf(run->style));
            continue;
        }
        const auto& attachment = std::get<TextAttachment>(element);
        const QImage image = attachment.bytes ? picture(*attachment.bytes, maxPictureWidth) : QImage();
        if (image.isNull()) {
            QTextCharFormat name;
            name.setForeground(secondaryLabel());
            cursor.insertText(QStringLiteral("[%1]").arg(attachment.fileName), name);
            continue;
        }
        const QUrl url(QStringLiteral("attachment:%1").arg(++pictures));
        document->addResource(QTextDocument::ImageResource, url, image);
        QTextImageFormat format;
        format.setName(url.toString());
        QSizeF shown = attachment.bounds.isEmpty() ? QSizeF(image.size()) : attachment.bounds;
        if (shown.width() > maxPictureWidth)
            shown = shown.scaled(maxPictureWidth, shown.height(), Qt::KeepAspectRatio);
        format.setWidth(shown.width());
        format.setHeight(shown.height());
        cursor.insertImage(format);
    }
    return document;
}

}  // namespace tz::RichTextDocument
