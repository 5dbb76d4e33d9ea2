/*
 * Turns a parsed RichText into a QTextDocument. decodePictures decodes each attachment's bytes
 * under one shared PictureBudget, giving one AttachmentPicture per attachment in element order.
 * build hands the text, the pictures and a RichTextStyle to RichTextInserter inside one edit
 * block. charFormat and insertAttachment convert a run's style and an attachment into Qt formats.
 * The RichTextStyle decides the dark-mode colour adaptation, the link colour and underline, the
 * picture width limit and the placeholder text.
 */
#include "RichTextDocument.h"

#include "RichTextInserter.h"
#include "richtext/RichText.h"

#include <QTextCursor>
#include <QTextImageFormat>
#include <QUrl>

#include <cmath>

namespace tz::RichTextDocument {
namespace {

QColor rgb(const Rgb& color) { return QColor(color.red, color.green, color.blue); }

QColor colorOf(const TextColor& color, const RichTextStyle& shown)
{
    // A plain RGB colour has its lightness mirrored when the style adapts to dark. The
    // secondary-label semantic maps to the style's secondary colour, and any other semantic falls
    // back to shown.label.
    if (const auto* plain = std::get_if<Rgb>(&color))
        return shown.adaptiveDark ? adaptedForDark(rgb(*plain)) : rgb(*plain);
    if (const auto* semantic = std::get_if<SemanticColor>(&color); semantic && *semantic == SemanticColor::SecondaryLabel)
        return shown.secondaryLabel;
    return shown.label;
}

QString placeholderOf(const TextAttachment& attachment, const AttachmentPicture& picture, const RichTextStyle& shown)
{
    // A refusal placeholder from the budget comes first. Otherwise the file name is shown in
    // brackets, or the bare attachment character when names are off.
    if (!picture.placeholder.isEmpty())
        return picture.placeholder;
    return shown.namesMissingPictures ? QStringLiteral("[%1]").arg(attachment.fileName)
                                      : QString(QChar(RichText::attachmentCharacter));
}

}  // namespace

QColor adaptedForDark(const QColor& color)
{
    const QColor hsl = color.toHsl();
    // Hue, saturation and alpha are kept and lightness is mirrored: white at 1.0 becomes black at
    // 0.0, and a grey at 0.2 becomes 0.8.
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), 1 - hsl.lightnessF(), hsl.alphaF()).toRgb();
}

QColor secondaryLabel() { return QColor(0x8e, 0x8e, 0x93); }

AttachmentPicture decodePicture(const QByteArray& bytes, PictureBudget& budget, QSize size)
{
    PictureBudget::Picture picture = budget.decode(bytes, size);
    // A refused picture carries a placeholder built from its pixel count. An accepted one carries
    // an empty string, so placeholderOf falls through to the name or the character.
    return {std::move(picture.image), picture.refused ? PictureBudget::placeholder(picture.pixels) : QString()};
}

std::vector<AttachmentPicture> decodePictures(const RichText& text, PictureBudget& budget, PictureSize sizeFor)
{
    std::vector<AttachmentPicture> pictures;
    for (const RichText::Element& element : text.elements())
        if (const auto* attachment = std::get_if<TextAttachment>(&element))
            pictures.push_back(attachment->bytes ? decodePicture(*attachment->bytes, budget, sizeFor(*attachment))
                                                 : AttachmentPicture{});
    return pictures;
}

QTextCharFormat charFormat(const TextStyle& style, const RichTextStyle& shown)
{
    QTextCharFormat format;
    QFont font = shown.font;
    if (!style.family.isEmpty())
        font.setFamilies({style.family});
    // The point size is rounded and used as a pixel size of at least 1: 11.6 gives 12, and 0.3
    // gives 1.
    font.setPixelSize(std::max(1, int(std::lround(style.pointSize))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    format.setFont(font);
    // When the style asks for it, a link is underlined even if its run has no underline of its
    // own.
    format.setFontUnderline(style.underline || (shown.underlineLinks && !style.link.isEmpty()));
    format.setFontStrikeOut(style.strike);
    // A valid link colour overrides the run's colour on links. An invalid result leaves the
    // foreground unset, so the document's default applies.
    if (const QColor color = !style.link.isEmpty() && shown.link.isValid() ? shown.link : colorOf(style.color, shown);
        color.isValid())
        format.setForeground(color);
    if (style.background)
        format.setBackground(shown.adaptiveDark ? adaptedForDark(rgb(*style.background)) : rgb(*style.background));
    // Only the sign of the baseline offset counts: any rise is superscript, any drop subscript.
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

void insertAttachment(QTextCursor& cursor, const TextAttachment& attachment, const AttachmentPicture& picture,
                      std::size_t index, const RichTextStyle& shown)
{
    // A null image covers both missing bytes and a refused decode.
    if (picture.image.isNull()) {
        // An attachment without a picture still holds its place.
        QTextCharFormat format;
        if (shown.secondaryLabel.isValid())
            format.setForeground(shown.secondaryLabel);
        cursor.insertText(placeholderOf(attachment, picture, shown), format);
        return;
    }
    // The index makes each resource name unique within the document, so one picture cannot replace
    // another.
    const QUrl name(QStringLiteral("tz-attachment:%1").arg(index));
    cursor.document()->addResource(QTextDocument::ImageResource, name, picture.image);
    QTextImageFormat format;
    format.setName(name.toString());
    // Stated bounds take precedence over the image's own size. A size wider than maxPictureWidth
    // is scaled with its aspect ratio kept: 386 × 200 at a 193 limit becomes 193 × 100.
    QSizeF size = attachment.bounds.isEmpty() ? QSizeF(picture.image.size()) : attachment.bounds;
    if (size.width() > shown.maxPictureWidth)
        size = size.scaled(shown.maxPictureWidth, size.height(), Qt::KeepAspectRatio);
    format.setWidth(size.width());
    format.setHeight(size.height());
    cursor.insertImage(format);
}

void setTabStops(QTextDocument& document)
{
    QTextOption option = document.defaultTextOption();
    option.setTabStopDistance(tabStopDistance);
    document.setDefaultTextOption(option);
}

std::unique_ptr<QTextDocument> build(const RichText& text, const std::vector<AttachmentPicture>& pictures,
                                     const RichTextStyle& shown)
{
    auto document = std::make_unique<QTextDocument>();
    // No undo history is recorded while the content is inserted.
    document->setUndoRedoEnabled(false);
    setTabStops(*document);
    QTextCursor edit(document.get());
    // The whole insertion is grouped as a single edit operation on the document.
    edit.beginEditBlock();
    RichTextInserter(*document, text, pictures, shown).insertAll();
    edit.endEditBlock();
    return document;
}

}  // namespace tz::RichTextDocument
