/*
 * Turns a clip, or one of its payloads, into what the viewer shows. load gathers the parts, a
 * composition's decoded parts or the clip's display payloads, and gives a lone part to single,
 * which may yield an image, a file or a rich document with pictures. Otherwise every part is
 * appended into one Text through appendPart, which tries a picture, RTFD, RTF, HTML, plain text
 * and a file URL, and last lists the representation types. All decoding within one call draws on
 * one PictureBudget.
 */
#include "LoadedQuickLook.h"

#include "platform/PictureBudget.h"
#include "platform/TypeIdentifier.h"
#include "richtext/RichTextFormat.h"

#include <algorithm>

namespace tz {
namespace {

TextStyle systemFont(double size, TextColor color)
{
    TextStyle style;
    style.pointSize = size;
    style.color = color;
    return style;
}

// Pictures in text are decoded for displays of up to this many pixels per point.
constexpr double textPictureDensity = 2;

QSize decodedSizeFor(QSizeF bounds)
{
    // Bounds of 320×240 points decode at 640×480 pixels; tiny non-empty bounds still give at least
    // 1×1; empty bounds give an invalid size.
    return bounds.isEmpty() ? QSize() : (bounds * textPictureDensity).toSize().expandedTo(QSize(1, 1));
}

// A picture in text at the size it is shown.
QSize pictureSize(const TextAttachment& attachment) { return decodedSizeFor(attachment.bounds); }

std::optional<RichText> readRich(const Payload& part, const QString& type)
{
    const std::optional<QByteArray> bytes = part.data(type);
    const std::optional<RichTextFormat::Kind> kind = RichTextFormat::kindOf(type);
    // nullopt when the part lacks that type or the type has no rich text kind.
    return bytes && kind ? RichTextFormat::read(*kind, *bytes) : std::nullopt;
}

// An inline picture: at most 640 points wide, decoded at that size; false when the bytes are no picture.
bool appendPicture(LoadedQuickLook::Text& joined, const QByteArray& bytes, PictureBudget& budget)
{
    // Only the header is read here; nullopt means it gives no usable size.
    const std::optional<QSize> size = PictureBudget::declaredSize(bytes);
    if (!size)
        return false;
    const double w = size->width();
    const double h = size->height();
    // 1280×960 gives k = 0.5 and bounds of 640×480; narrower pictures keep k = 1, as does a width
    // below 1, which would otherwise divide by almost nothing.
    const double k = w >= 1 ? std::min(LoadedQuickLook::inlineImageWidth / w, 1.0) : 1.0;
    const QSizeF bounds(w * k, h * k);
    AttachmentPicture picture = RichTextDocument::decodePicture(bytes, budget, decodedSizeFor(bounds));
    // A placeholder counts as shown; only a result with neither image nor placeholder is turned
    // away, so the caller tries the part's other representations.
    if (picture.image.isNull() && picture.placeholder.isEmpty())
        return false;
    joined.text.appendAttachment({QStringLiteral("image"), bytes, bounds});
    joined.pictures.push_back(std::move(picture));
    return true;
}

void appendPart(LoadedQuickLook::Text& joined, const Payload& part, PictureBudget& budget)
{
    // Image bytes that do not make a picture fall through to the rich text types.
    if (const std::optional<QByteArray> bytes = part.imageData(); bytes && appendPicture(joined, *bytes, budget))
        return;
    // The first type that reads as rich text wins, in this order.
    for (const QString& type : {Type::rtfd, Type::rtf, Type::html})
        if (std::optional<RichText> rich = readRich(part, type)) {
            std::vector<AttachmentPicture> pictures = RichTextDocument::decodePictures(*rich, budget, pictureSize);
            joined.text.append(*rich);
            joined.pictures.insert(joined.pictures.end(), pictures.begin(), pictures.end());
            return;
        }
    if (const std::optional<QString> text = part.text()) {
        joined.text.appendText(*text, systemFont(14, SemanticColor::Label));
        return;
    }
    if (const std::optional<QUrl> url = part.fileURL()) {
        // A file shows as its local path, in the default color.
        joined.text.appendText(url->toLocalFile(), systemFont(14, {}));
        return;
    }
    QStringList types = part.representations().keys();
    // Sorted so the list reads the same whichever order the representations come in.
    std::sort(types.begin(), types.end());
    joined.text.appendText(QStringLiteral("Preview unavailable for these representations:\n") + types.join(QLatin1Char('\n')),
                           systemFont(13, SemanticColor::SecondaryLabel));
}

// A single part that shows as a picture, a rich document with pictures or a file.
std::optional<LoadedQuickLook> single(const Payload& part, PictureBudget& budget)
{
    // An RTFD without attachments is not handled here; it goes through appendPart like any other
    // part.
    if (std::optional<RichText> rich = readRich(part, Type::rtfd); rich && rich->attachmentCount() > 0) {
        std::vector<AttachmentPicture> pictures = RichTextDocument::decodePictures(*rich, budget, pictureSize);
        return LoadedQuickLook{LoadedQuickLook::Text{std::move(*rich), std::move(pictures)}};
    }
    if (const std::optional<QByteArray> bytes = part.imageData()) {
        // At its own size, for the zoom's actual size, or not at all.
        PictureBudget::Picture picture = budget.decode(*bytes);
        // The refusal message carries the header's pixel size.
        if (picture.refused)
            return LoadedQuickLook{LoadedQuickLook::Unsupported{PictureBudget::imageRefusal(picture.pixels)}};
        if (picture.image.isNull())
            return LoadedQuickLook{LoadedQuickLook::Unsupported{LoadedQuickLook::notDecoded}};
        const QSize pixels = picture.image.size();
        return LoadedQuickLook{LoadedQuickLook::Image{std::move(picture.image), pixels}};
    }
    if (const std::optional<QUrl> url = part.fileURL())
        return LoadedQuickLook{LoadedQuickLook::File{*url}};
    // nullopt sends load on to the joined-text path.
    return std::nullopt;
}

}  // namespace

LoadedQuickLook LoadedQuickLook::load(const Clip& clip, const std::optional<Payload>& payload)
{
    std::vector<Payload> parts;
    bool composed = false;
    if (payload) {
        composed = payload->isComposition();
        // A composition is replaced by its decoded parts; any other payload stands alone.
        parts = composed ? *payload->decodedParts() : std::vector<Payload>{*payload};
    } else {
        parts = clip.displayPayloads();
        // Composed when any payload is a composition; then no separators are added between parts.
        composed = std::any_of(clip.payloads.begin(), clip.payloads.end(),
                               [](const Payload& p) { return p.isComposition(); });
    }
    if (parts.empty())
        return {Unsupported{noPreview}};
    // All the pictures of one view share one budget.
    PictureBudget budget(PictureBudget::viewer);
    if (parts.size() == 1)
        if (std::optional<LoadedQuickLook> shown = single(parts.front(), budget))
            return std::move(*shown);

    Text joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A composition's parts carry their own separators.
        if (i > 0 && !composed)
            joined.text.appendText(QStringLiteral("\n"), TextStyle{});
        appendPart(joined, parts[i], budget);
    }
    return {std::move(joined)};
}

}  // namespace tz
