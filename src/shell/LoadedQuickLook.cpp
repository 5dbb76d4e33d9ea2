#include "LoadedQuickLook.h"

#include "platform/ImageInfo.h"
#include "richtext/RichTextFormat.h"
#include "platform/TypeIdentifier.h"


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

// Pictures that paint without a per-frame conversion.
QImage paintable(QImage image)
{
    if (image.isNull())
        return image;
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

// The decoded pictures of a text's attachments, in order.
std::vector<AttachmentPicture> decodePictures(const RichText& text)
{
    std::vector<AttachmentPicture> pictures;
    for (const RichText::Element& element : text.elements())
        if (const auto* attachment = std::get_if<TextAttachment>(&element))
            pictures.push_back({attachment->bytes ? LoadedQuickLook::decode(*attachment->bytes) : QImage(), {}});
    return pictures;
}

std::optional<RichText> readRich(const Payload& part, const QString& type)
{
    const std::optional<QByteArray> bytes = part.data(type);
    const std::optional<RichTextFormat::Kind> kind = RichTextFormat::kindOf(type);
    return bytes && kind ? RichTextFormat::read(*kind, *bytes) : std::nullopt;
}

// An inline picture: at most 640 points wide.
void appendPicture(LoadedQuickLook::Text& joined, const QImage& image, const QByteArray& bytes)
{
    const double w = image.width();
    const double h = image.height();
    const double k = w >= 1 ? std::min(LoadedQuickLook::inlineImageWidth / w, 1.0) : 1.0;
    joined.text.appendAttachment({QStringLiteral("image"), bytes, QSizeF(w * k, h * k)});
    joined.pictures.push_back({image, {}});
}

void appendPart(LoadedQuickLook::Text& joined, const Payload& part)
{
    if (const std::optional<QByteArray> bytes = part.imageData()) {
        const QImage image = LoadedQuickLook::decode(*bytes);
        if (!image.isNull()) {
            appendPicture(joined, image, *bytes);
            return;
        }
    }
    for (const QString& type : {Type::rtfd, Type::rtf, Type::html})
        if (std::optional<RichText> rich = readRich(part, type)) {
            std::vector<AttachmentPicture> pictures = decodePictures(*rich);
            joined.text.append(*rich);
            joined.pictures.insert(joined.pictures.end(), pictures.begin(), pictures.end());
            return;
        }
    if (const std::optional<QString> text = part.text()) {
        joined.text.appendText(*text, systemFont(14, SemanticColor::Label));
        return;
    }
    if (const std::optional<QUrl> url = part.fileURL()) {
        joined.text.appendText(url->toLocalFile(), systemFont(14, {}));
        return;
    }
    QStringList types = part.representations().keys();
    std::sort(types.begin(), types.end());
    joined.text.appendText(QStringLiteral("Preview unavailable for these representations:\n") + types.join(QLatin1Char('\n')),
                           systemFont(13, SemanticColor::SecondaryLabel));
}

// A single part that shows as a picture, a rich document with pictures or a file.
std::optional<LoadedQuickLook> single(const Payload& part)
{
    if (std::optional<RichText> rich = readRich(part, Type::rtfd); rich && rich->attachmentCount() > 0) {
        std::vector<AttachmentPicture> pictures = decodePictures(*rich);
        return LoadedQuickLook{LoadedQuickLook::Text{std::move(*rich), std::move(pictures)}};
    }
    if (const std::optional<QByteArray> bytes = part.imageData()) {
        const QImage image = LoadedQuickLook::decode(*bytes);
        if (image.isNull())
            return LoadedQuickLook{LoadedQuickLook::Unsupported{LoadedQuickLook::notDecoded}};
        return LoadedQuickLook{LoadedQuickLook::Image{image, image.size()}};
    }
    if (const std::optional<QUrl> url = part.fileURL())
        return LoadedQuickLook{LoadedQuickLook::File{*url}};
    return std::nullopt;
}

}  // namespace

QImage LoadedQuickLook::decode(const QByteArray& bytes) { return paintable(ImageInfo::decodeUpright(bytes)); }

LoadedQuickLook LoadedQuickLook::load(const Clip& clip, const std::optional<Payload>& payload)
{
    std::vector<Payload> parts;
    bool composed = false;
    if (payload) {
        composed = payload->isComposition();
        parts = composed ? *payload->decodedParts() : std::vector<Payload>{*payload};
    } else {
        parts = clip.displayPayloads();
        composed = std::any_of(clip.payloads.begin(), clip.payloads.end(),
                               [](const Payload& p) { return p.isComposition(); });
    }
    if (parts.empty())
        return {Unsupported{noPreview}};
    if (parts.size() == 1)
        if (std::optional<LoadedQuickLook> shown = single(parts.front()))
            return std::move(*shown);

    Text joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A composition's parts carry their own separators.
        if (i > 0 && !composed)
            joined.text.appendText(QStringLiteral("\n"), TextStyle{});
        appendPart(joined, parts[i]);
    }
    return {std::move(joined)};
}

}  // namespace tz
