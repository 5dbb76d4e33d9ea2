/*
 * Makes attachment file names for an RTFD package. safeName replaces path separators, control
 * characters and lone surrogates. It turns empty, hidden and reserved names into a name based on
 * the detected image type, and shortened trims the result to 200 bytes of UTF-8. forAttachments
 * then keeps the names unique, ignoring case, by putting a number before the extension.
 */
#include "RtfdFileNames.h"

#include "platform/ImageInfo.h"
#include "platform/TypeIdentifier.h"

#include <QHash>
#include <QSet>

namespace tz::RtfdFileNames {
namespace {

constexpr qsizetype maxNameBytes = 200;

// Falls back to plain "image" when there are no bytes, when no type is detected, or when the type
// has no extension.
QString fallbackName(const std::optional<QByteArray>& bytes)
{
    if (bytes)
        if (const auto type = ImageInfo::detectType(*bytes))
            if (const auto extension = TypeIdentifier::preferredExtension(*type))
                return QStringLiteral("image.") + *extension;
    return QStringLiteral("image");
}

// "stem.ext" split at the last dot; a leading dot belongs to the stem.
std::pair<QString, QString> split(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot <= 0 covers both a name with no dot and a name like ".profile", which has no extension.
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

QString shortened(const QString& name)
{
    if (name.toUtf8().size() <= maxNameBytes)
        return name;
    auto [stem, extension] = split(name);
    // An extension over 20 bytes is dropped, so that keeping it cannot cut the stem to nothing.
    if (extension.toUtf8().size() > 20)
        extension.clear();
    while (!stem.isEmpty() && (stem + extension).toUtf8().size() > maxNameBytes) {
        stem.chop(1);
        // Chopping one unit at a time can leave a high surrogate alone at the end, so it is
        // removed along with its pair.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    // A stem that trims to blanks becomes "image", so the result is never just an extension.
    return (stem.trimmed().isEmpty() ? QStringLiteral("image") : stem.trimmed()) + extension;
}

}  // namespace

bool isSingleComponent(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

QString safeName(const QString& given, const std::optional<QByteArray>& bytes)
{
    QString name;
    name.reserve(given.size());
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QChar c = given.at(i);
        // A valid surrogate pair is copied whole; a lone surrogate falls through to the '_' branch
        // below.
        const bool pair = c.isHighSurrogate() && i + 1 < given.size() && given.at(i + 1).isLowSurrogate();
        if (pair) {
            name += c;
            name += given.at(++i);
        } else if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSurrogate()) {
            name += u'_';
        } else {
            name += c;
        }
    }
    name = name.trimmed();
    if (name.isEmpty() || name.startsWith(u'.') || name.startsWith(QLatin1String("__@"))
        || name.compare(textFile, Qt::CaseInsensitive) == 0)
        return fallbackName(bytes);
    return shortened(name);
}

QStringList forAttachments(const RichText& text)
{
    QStringList names;
    QSet<QString> taken;            // lower case
    QHash<QString, int> nextNumber; // lower-case name to the next number to try
    for (const RichText::Element& element : text.elements()) {
        const auto* attachment = std::get_if<TextAttachment>(&element);
        if (!attachment)
            continue;
        QString name = safeName(attachment->fileName, attachment->bytes);
        if (taken.contains(name.toLower())) {
            const auto [stem, extension] = split(name);
            // Each name keeps its own counter, continuing from the last duplicate. The second
            // "image.png" becomes "image 1.png" and the third tries "image 2.png" first.
            int& number = nextNumber[name.toLower()];
            QString candidate;
            do
                candidate = shortened(stem + u' ' + QString::number(++number) + extension);
            while (taken.contains(candidate.toLower()));
            name = candidate;
        }
        taken.insert(name.toLower());
        names.append(name);
    }
    return names;
}

}  // namespace tz::RtfdFileNames
