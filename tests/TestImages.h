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

// A lossless WebP of a few dozen bytes that decodes to `size` pixels of one
// colour: every Huffman code has one symbol, so no pixel costs a bit.
inline QByteArray oneColourWebp(QSize size)
{
    QByteArray stream(1, char(0x2f));
    int bit = 0;
    const auto put = [&stream, &bit](quint32 value, int count) {
        for (int i = 0; i < count; ++i, ++bit) {
            if (bit % 8 == 0)
                stream.append('\0');
            stream[stream.size() - 1] = char(stream.back() | (((value >> i) & 1) << (bit % 8)));
        }
    };
    put(quint32(size.width() - 1), 14);
    put(quint32(size.height() - 1), 14);
    put(0, 1 + 3);      // no alpha, version 0
    put(0, 1 + 1 + 1);  // no transform, no colour cache, no meta codes
    for (const quint32 symbol : {30u, 200u, 60u, 255u})  // green, red, blue, alpha: one 8-bit symbol each
        put(1 | 0 << 1 | 1 << 2 | symbol << 3, 11);
    put(1, 4);  // distance: one 1-bit symbol, 0
    if (stream.size() % 2)
        stream.append('\0');
    const auto little = [](quint32 value) {
        const char bytes[] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
        return QByteArray(bytes, 4);
    };
    const QByteArray chunk = "VP8L" + little(quint32(stream.size())) + stream;
    return "RIFF" + little(quint32(4 + chunk.size())) + "WEBP" + chunk;
}

}  // namespace tz::TestImages
