/*
 * Turns a RichText into one UTF-8 HTML document. Each text run becomes a span with inline CSS,
 * wrapped in a link when its style has one, and each attachment becomes an img tag. Text and
 * attribute values go through appendEscaped, which builds the escaped text as a QString and
 * converts it to UTF-8 once at the end. Image sources come from the caller's list in attachment
 * order, or else from dataUri, which keeps web formats and re-encodes other pictures as PNG
 * through toPng.
 */
#include "HtmlWriter.h"

#include "platform/ImageInfo.h"
#include "platform/TypeIdentifier.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

namespace tz::HtmlWriter {
namespace {

// Characters that an HTML reader turns into U+FFFD or a line feed when they
// stand in the text as they are, but keeps when written as a reference.
bool isReferenceNeeded(char32_t c)
{
    // The last test catches the noncharacters at the end of every plane: U+FFFE and U+FFFF,
    // U+1FFFE and U+1FFFF, and so on. Carriage return is below 0x20, so it is written as a
    // reference too.
    return (c < 0x20 && c != u'\t' && c != u'\n') || c == 0x7F || (c >= 0xFDD0 && c <= 0xFDEF)
           || (c & 0xFFFE) == 0xFFFE;
}

// Escapes text, or an attribute value when `inAttribute` (where "\n" is no <br>).
// C1 controls (U+0080 to U+009F) have no form in HTML; they become U+FFFD.
void appendEscaped(QByteArray& out, QStringView text, bool inAttribute = false)
{
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char32_t code = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()
                                  ? QChar::surrogateToUcs4(c, text[i + 1])
                                  : c.unicode();
        // Only a noncharacter outside the BMP is written whole here, so its low surrogate is
        // skipped. Other surrogate pairs fall through and are copied one UTF-16 unit at a time by
        // the default case. For example, U+1FFFE gives "&#x1fffe;".
        if (code > 0xFFFF && isReferenceNeeded(code)) {
            // The hex is lowercase with no padding, so U+0001 gives "&#x1;".
            escaped += QStringLiteral("&#x%1;").arg(uint(code), 0, 16);
            ++i;
            continue;
        }
        // NUL needs a reference by the test above but is left to the switch, which writes U+FFFD
        // for it.
        if (code != 0 && isReferenceNeeded(code)) {
            escaped += QStringLiteral("&#x%1;").arg(uint(code), 0, 16);
            continue;
        }
        if (code >= 0x80 && code <= 0x9F) {
            escaped += QChar(QChar::ReplacementCharacter);
            continue;
        }
        switch (c.unicode()) {
        case u'&': escaped += QLatin1String("&amp;"); break;
        case u'<': escaped += QLatin1String("&lt;"); break;
        case u'>': escaped += QLatin1String("&gt;"); break;
        case u'"': escaped += QLatin1String("&quot;"); break;
        case u'\'': escaped += QLatin1String("&#39;"); break;
        case u'\n': escaped += inAttribute ? QLatin1String("&#10;") : QLatin1String("<br>"); break;
        case 0: escaped += QChar(QChar::ReplacementCharacter); break;
        default: escaped += c;
        }
    }
    out += escaped.toUtf8();
}

QString cssString(const QString& value)
{
    // Builds a single-quoted CSS string, putting a backslash before each backslash and quote:
    // O'Neil gives 'O\'Neil'. The caller escapes it again for the style attribute.
    QString out = QStringLiteral("'");
    for (const QChar c : value) {
        if (c == u'\\' || c == u'\'')
            out += u'\\';
        out += c;
    }
    return out + u'\'';
}

QString hexColor(const Rgb& rgb)
{
    // Two lowercase hex digits per channel: {255, 128, 0} gives "#ff8000".
    return QStringLiteral("#%1%2%3")
        .arg(rgb.red, 2, 16, QLatin1Char('0'))
        .arg(rgb.green, 2, 16, QLatin1Char('0'))
        .arg(rgb.blue, 2, 16, QLatin1Char('0'));
}

QString number(double value)
{
    // Up to ten significant digits, with no trailing zeros: 12 gives "12" and 10.5 gives "10.5".
    return QString::number(value, 'g', 10);
}

// The inline CSS of a style; the reader's defaults are left out.
QString css(const TextStyle& style)
{
    QStringList declarations;
    if (!style.family.isEmpty())
        declarations << QStringLiteral("font-family:") + cssString(style.family);
    // The size is always written, so every span has at least this declaration.
    declarations << QStringLiteral("font-size:") + number(style.pointSize) + QStringLiteral("pt");
    if (style.bold)
        declarations << QStringLiteral("font-weight:bold");
    if (style.italic)
        declarations << QStringLiteral("font-style:italic");
    // With strike alone, the join gives " line-through" and trimmed() drops the leading space.
    if (style.underline || style.strike)
        declarations << QStringLiteral("text-decoration:")
                            + QStringList{style.underline ? QStringLiteral("underline") : QString(),
                                          style.strike ? QStringLiteral("line-through") : QString()}
                                  .join(u' ')
                                  .trimmed();
    // plainColor turns the secondary label colour into grey; no colour and the label colour write
    // nothing.
    if (const std::optional<Rgb> rgb = plainColor(style.color))
        declarations << QStringLiteral("color:") + hexColor(*rgb);
    if (style.background)
        declarations << QStringLiteral("background-color:") + hexColor(*style.background);
    // A positive offset raises the text, as it does in CSS: superscript at 12 pt gives
    // vertical-align:4pt.
    if (style.baselineOffset != 0)
        declarations << QStringLiteral("vertical-align:") + number(style.baselineOffset) + QStringLiteral("pt");
    return declarations.join(u';');
}

std::optional<QByteArray> toPng(const QByteArray& bytes)
{
    // QBuffer needs a non-const array, which is why the bytes are copied. The result is none when
    // the picture does not decode or the PNG cannot be written.
    QByteArray copy = bytes;
    QBuffer input(&copy);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&input);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer output(&png);
    if (!output.open(QIODevice::WriteOnly) || !QImageWriter(&output, "png").write(image))
        return std::nullopt;
    return png;
}

// The data: URI of an attachment's bytes; empty without bytes.
QByteArray dataUri(const TextAttachment& attachment)
{
    if (!attachment.bytes)
        return {};
    const QByteArray& bytes = *attachment.bytes;
    const std::optional<QString> type = ImageInfo::detectType(bytes);
    // These four formats keep their bytes. Anything else becomes PNG when Qt can decode it;
    // otherwise it keeps its bytes under its detected MIME type, or application/octet-stream.
    const bool webReady =
        type && (*type == Type::png || *type == Type::jpeg || *type == Type::gif || *type == Type::webp);
    QByteArray mime = "application/octet-stream";
    QByteArray payload = bytes;
    if (webReady) {
        mime = TypeIdentifier::preferredMimeType(*type).value_or(QStringLiteral("image/png")).toLatin1();
    } else if (const auto png = toPng(bytes)) {
        mime = "image/png";
        payload = *png;
    } else if (type) {
        mime = TypeIdentifier::preferredMimeType(*type).value_or(QString::fromLatin1(mime)).toLatin1();
    }
    return "data:" + mime + ";base64," + payload.toBase64();
}

void appendImage(QByteArray& out, const TextAttachment& attachment, const QByteArray& source)
{
    out += "<img src=\"";
    out += source;
    out += '"';
    const QSizeF size = attachment.bounds;
    // Width and height are written only for a non-empty, finite size. Each is capped at a million
    // before rounding: 100.4 by 50.6 gives width="100" height="51".
    if (!size.isEmpty() && std::isfinite(size.width()) && std::isfinite(size.height())) {
        out += " width=\"" + QByteArray::number(std::lround(std::min(size.width(), 1e6))) + '"';
        out += " height=\"" + QByteArray::number(std::lround(std::min(size.height(), 1e6))) + '"';
    }
    out += '>';
}

void appendRun(QByteArray& out, const TextRun& run)
{
    // The link wraps the whole span, and the span is written for every run.
    if (!run.style.link.isEmpty()) {
        out += "<a href=\"";
        appendEscaped(out, run.style.link, true);
        out += "\">";
    }
    out += "<span style=\"";
    appendEscaped(out, css(run.style), true);
    out += "\">";
    appendEscaped(out, run.text);
    out += "</span>";
    if (!run.style.link.isEmpty())
        out += "</a>";
}

}  // namespace

QByteArray write(const RichText& text, const QList<QByteArray>* sources)
{
    // white-space:pre-wrap on the outer div keeps runs of spaces and tabs as they stand in the
    // text.
    QByteArray out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head>\n"
                     "<body><div style=\"white-space:pre-wrap\">";
    out.reserve(text.length() * 2 + 256);
    // This counter advances only when sources are given. Past the list's end, QList::value gives
    // an empty array, so the tag gets src="".
    qsizetype image = 0;
    for (const RichText::Element& element : text.elements()) {
        if (const auto* run = std::get_if<TextRun>(&element)) {
            appendRun(out, *run);
            continue;
        }
        const auto& attachment = std::get<TextAttachment>(element);
        appendImage(out, attachment, sources ? sources->value(image++) : dataUri(attachment));
    }
    out += "</div></body></html>\n";
    return out;
}

}  // namespace tz::HtmlWriter
