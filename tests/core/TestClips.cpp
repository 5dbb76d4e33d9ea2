/*
 * Builds the clips the tests use. Most go through clipOf, which hands the payloads to Clip::make
 * with the source "Test" so they come out as capture makes them. bareClip and the dated textClip
 * set fields directly instead, and textClips dates each clip by its index so that history order is
 * fixed.
 */
#include "TestClips.h"

#include "platform/TypeIdentifier.h"

#include "TestImages.h"

#include <QUrl>

namespace tz::TestClips {

Payload payload(std::initializer_list<Payload::Entry> representations) { return Payload(representations); }

Clip clipOf(std::vector<Payload> payloads) { return Clip::make(std::move(payloads), QStringLiteral("Test")); }

Clip bareClip(std::vector<Payload> payloads)
{
    Clip clip;
    clip.payloads = std::move(payloads);
    return clip;
}

Clip textClip(const QString& text) { return clipOf({payload({{Type::string, text.toUtf8()}})}); }

// Fills each field that Clip::make would derive by hand, with the metadata set to the kind, so
// only the date differs from what a test chooses.
Clip textClip(const QString& text, ReferenceTime date)
{
    Clip clip;
    clip.date = date;
    clip.setSource(QStringLiteral("Test"));
    clip.payloads = {payload({{Type::string, text.toUtf8()}})};
    clip.setTitle(text);
    clip.setKind(QStringLiteral("Plain text"));
    clip.setSearchableText(text);
    clip.setMetadata(clip.kind());
    return clip;
}

Clip imageClip(const QByteArray& bytes, std::optional<ReferenceTime> date)
{
    Clip clip = clipOf({payload({{Type::png, bytes}})});
    // Without a date the clip keeps the one Clip::make gave it.
    if (date)
        clip.date = *date;
    return clip;
}

Clip fileClip(const QString& path) { return clipOf({payload({{Type::fileURL, QUrl::fromLocalFile(path).toEncoded()}})}); }

std::vector<Clip> textClips(int count)
{
    std::vector<Clip> clips;
    // Clip i gets date i, so count 3 gives "clip 0" at 0, "clip 1" at 1 and "clip 2" at 2, the
    // last being the newest.
    for (int i = 0; i < count; ++i)
        clips.push_back(textClip(QStringLiteral("clip %1").arg(i), i));
    return clips;
}

QByteArray encodedImage(QSize size, const char* format)
{
    return TestImages::filled(size, QColor(40, 120, 200), format, QImage::Format_RGB32);
}

}  // namespace tz::TestClips
