#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tz {

// Pasteboard type identifiers that the clip model names.
namespace Type {
inline const QString string = QStringLiteral("public.utf8-plain-text");
inline const QString url = QStringLiteral("public.url");
inline const QString fileURL = QStringLiteral("public.file-url");
inline const QString rtf = QStringLiteral("public.rtf");
inline const QString html = QStringLiteral("public.html");
inline const QString rtfd = QStringLiteral("com.apple.flat-rtfd");
inline const QString png = QStringLiteral("public.png");
inline const QString tiff = QStringLiteral("public.tiff");
inline const QString jpeg = QStringLiteral("public.jpeg");
inline const QString gif = QStringLiteral("com.compuserve.gif");
inline const QString webp = QStringLiteral("org.webmproject.webp");
inline const QString bmp = QStringLiteral("com.microsoft.bmp");
inline const QString heic = QStringLiteral("public.heic");
inline const QString image = QStringLiteral("public.image");
inline const QString text = QStringLiteral("public.text");
inline const QString data = QStringLiteral("public.data");
}  // namespace Type

// Our table of known uniform type identifiers: extensions, MIME types and
// conformance to the few abstract types the program asks about.
namespace TypeIdentifier {

// True when the identifier names a known type.
bool isKnown(const QString& identifier);
// True when the identifier names a known type that conforms to `parent`
// ("public.image", "public.text", "public.data"); unknown types conform to nothing.
bool isConformingTo(const QString& identifier, const QString& parent);
// Preferred file-name extension, lower case ("png", "jpeg"); none for unknown types.
std::optional<QString> preferredExtension(const QString& identifier);
// The known type whose extensions include `extension` (any case); none otherwise.
std::optional<QString> fromExtension(const QString& extension);
// The known type with this MIME type; none otherwise.
std::optional<QString> fromMimeType(const QString& mimeType);
// Preferred MIME type of a known type; none otherwise.
std::optional<QString> preferredMimeType(const QString& identifier);

}  // namespace TypeIdentifier
}  // namespace tz
