#pragma once

#include "core/Clip.h"
#include "interface/RichTextDocument.h"
#include "richtext/RichText.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>
#include <vector>

namespace tz {

// What the viewer shows for one request, decoded away from the GUI thread.
struct LoadedQuickLook {
    struct Image {
        QImage image;  // upright, in a format that paints without conversion
        QSize pixels;  // after orientation
    };
    struct Text {
        RichText text;
        // The decoded picture of each attachment, in text order; a null image
        // where the bytes do not decode.
        std::vector<AttachmentPicture> pictures;
    };
    struct File {
        QUrl url;
    };
    struct Unsupported {
        QString message;
    };
    using Content = std::variant<Image, Text, File, Unsupported>;

    Content content;

    static inline const QString noPreview = QStringLiteral("No preview is available for this item.");
    static inline const QString notDecoded = QStringLiteral("This image could not be decoded.");
    static constexpr double inlineImageWidth = 640;

    // A payload of `clip`, or the whole clip when none. Pure, safe on any thread.
    static LoadedQuickLook load(const Clip& clip, const std::optional<Payload>& payload);
};

}  // namespace tz
