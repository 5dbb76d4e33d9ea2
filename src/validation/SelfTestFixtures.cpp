/*
 * Builds validation fixtures: payloads and single-payload clips from (type, bytes) lists,
 * in-memory image encodings and a solid red image. encode writes through a QBuffer into a
 * QByteArray, and ends with ValidationLine::fail, quoting the writer's error, when the format
 * cannot be written.
 */
#include "SelfTestFixtures.h"

#include "ValidationLine.h"

#include <QBuffer>
#include <QImageWriter>

namespace tz::SelfTestFixtures {

Payload payload(std::initializer_list<Payload::Entry> representations) { return Payload(representations); }

Clip clip(std::initializer_list<std::pair<QString, QByteArray>> representations, const QString& source)
{
    return Clip::make({payload(representations)}, source);
}

QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        ValidationLine::fail(QStringLiteral("the %1 encoder is missing: %2")
                                  .arg(QLatin1String(format), writer.errorString()));
    return bytes;
}

QImage redImage()
{
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    return image;
}

}  // namespace tz::SelfTestFixtures
