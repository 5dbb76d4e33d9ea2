#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QSize>

namespace tz::TestImages {

// `image` encoded in `format` ("png", "jpeg", …), with an orientation where the
// format can carry one; empty when the writer fails.
inline QByteArray encoded(const QImage& image, const char* format,
                          QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(orientation);
    return writer.write(image) ? bytes : QByteArray();
}

// A `size` image filled with one colour, encoded in `format`.
inline QByteArray filled(QSize size, QColor color, const char* format, QImage::Format pixels = QImage::Format_ARGB32)
{
    QImage image(size, pixels);
    image.fill(color);
    return encoded(image, format);
}

}  // namespace tz::TestImages
