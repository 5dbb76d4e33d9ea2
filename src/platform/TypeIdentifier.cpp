/*
 * Answers type-identifier questions from one fixed table. Each lookup scans the entries linearly,
 * matching identifiers exactly, extensions after lowering, and MIME types after trimming and
 * lowering. The first word of a space-separated list is read as the preferred value. Conformance
 * is a bit set per entry, tested only against the three abstract parents public.data, public.text
 * and public.image.
 */
#include "TypeIdentifier.h"

#include <array>

namespace tz::TypeIdentifier {
namespace {

// Text and Image include the Data bit, so every text or image type also conforms to public.data;
// Text is 3 and Image is 5.
enum Conformance { None = 0, Data = 1, Text = 2 | Data, Image = 4 | Data };

struct Entry {
    const char* identifier;
    const char* extensions;  // space separated, preferred first
    const char* mimeTypes;   // space separated, preferred first
    int conformance;
};

// Known types. Order carries no meaning.
constexpr std::array entries{
    Entry{"public.data", "", "application/octet-stream", Data},
    Entry{"public.text", "", "", Text},
    Entry{"public.plain-text", "txt text", "text/plain", Text},
    Entry{"public.utf8-plain-text", "txt text", "text/plain;charset=utf-8", Text},
    Entry{"public.utf16-plain-text", "txt", "text/plain;charset=utf-16", Text},
    Entry{"net.daringfireball.markdown", "md markdown", "text/markdown", Text},
    Entry{"public.html", "html htm", "text/html", Text},
    Entry{"public.xml", "xml", "application/xml text/xml", Text},
    Entry{"public.json", "json", "application/json", Text},
    Entry{"public.comma-separated-values-text", "csv", "text/csv", Text},
    Entry{"public.rtf", "rtf", "text/rtf application/rtf", Text},
    Entry{"com.apple.rtfd", "rtfd", "", Text},
    Entry{"com.apple.flat-rtfd", "rtfd", "", Text},
    Entry{"public.url", "", "text/x-moz-url", Data},
    Entry{"public.file-url", "", "", Data},
    Entry{"com.adobe.pdf", "pdf", "application/pdf", Data},
    Entry{"public.image", "", "", Image},
    Entry{"public.png", "png", "image/png", Image},
    Entry{"public.jpeg", "jpeg jpg jpe", "image/jpeg", Image},
    Entry{"public.tiff", "tiff tif", "image/tiff", Image},
    Entry{"com.compuserve.gif", "gif", "image/gif", Image},
    Entry{"org.webmproject.webp", "webp", "image/webp", Image},
    Entry{"com.microsoft.bmp", "bmp", "image/bmp", Image},
    Entry{"com.microsoft.ico", "ico", "image/x-icon image/vnd.microsoft.icon", Image},
    Entry{"public.heic", "heic", "image/heic", Image},
    Entry{"public.heif", "heif", "image/heif", Image},
    Entry{"public.avif", "avif", "image/avif", Image},
    Entry{"public.svg-image", "svg", "image/svg+xml", Image},
    Entry{"public.jpeg-2000", "jp2", "image/jp2", Image},
    Entry{"com.apple.icns", "icns", "image/icns", Image},
    Entry{"com.adobe.photoshop-image", "psd", "image/vnd.adobe.photoshop", Image},
    Entry{"public.xbitmap-image", "xbm", "image/x-xbitmap", Image},
    Entry{"public.pbm", "pbm", "image/x-portable-bitmap", Image},
    Entry{"public.pgm", "pgm", "image/x-portable-graymap", Image},
    Entry{"public.ppm", "ppm", "image/x-portable-pixmap", Image},
    Entry{"com.truevision.tga-image", "tga", "image/x-tga", Image},
};

const Entry* find(const QString& identifier)
{
    // Case-sensitive exact match against the table's identifiers.
    for (const Entry& e : entries)
        if (identifier == QLatin1String(e.identifier))
            return &e;
    return nullptr;
}

// An empty list gives an empty QStringList, which the callers turn into none.
QStringList words(const char* list) { return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

}  // namespace

bool isKnown(const QString& identifier) { return find(identifier) != nullptr; }

bool isConformingTo(const QString& identifier, const QString& parent)
{
    const Entry* e = find(identifier);
    if (!e)
        return false;
    // Reached only for known identifiers, so an unknown identifier does not conform even to
    // itself.
    if (identifier == parent)
        return true;
    // For public.png, with conformance 5: 5 & 5 == 5, so it conforms to public.image; 5 & 3 == 1,
    // so it does not conform to public.text; 5 & 1 == 1, so it conforms to public.data.
    if (parent == QLatin1String("public.image"))
        return (e->conformance & Image) == Image;
    if (parent == QLatin1String("public.text"))
        return (e->conformance & Text) == Text;
    if (parent == QLatin1String("public.data"))
        return (e->conformance & Data) == Data;
    // No identifier other than the parent itself conforms to any other parent, such as
    // public.plain-text.
    return false;
}

std::optional<QString> preferredExtension(const QString& identifier)
{
    const Entry* e = find(identifier);
    if (!e)
        return std::nullopt;
    // public.data, public.text and other entries with no extensions give none here.
    const QStringList list = words(e->extensions);
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

std::optional<QString> fromExtension(const QString& extension)
{
    const QString wanted = extension.toLower();
    // Where extensions repeat, the first entry in table order wins: txt gives public.plain-text
    // rather than public.utf8-plain-text, and rtfd gives com.apple.rtfd.
    for (const Entry& e : entries)
        if (words(e.extensions).contains(wanted))
            return QString::fromLatin1(e.identifier);
    return std::nullopt;
}

std::optional<QString> fromMimeType(const QString& mimeType)
{
    // Parameters are not normalised. " Text/Plain " becomes text/plain and finds
    // public.plain-text, but "text/plain; charset=utf-8", with its space, matches nothing.
    const QString wanted = mimeType.trimmed().toLower();
    for (const Entry& e : entries)
        if (words(e.mimeTypes).contains(wanted))
            return QString::fromLatin1(e.identifier);
    return std::nullopt;
}

std::optional<QString> preferredMimeType(const QString& identifier)
{
    const Entry* e = find(identifier);
    if (!e)
        return std::nullopt;
    // For public.xml this is application/xml, the first of its two MIME types.
    const QStringList list = words(e->mimeTypes);
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

}  // namespace tz::TypeIdentifier
