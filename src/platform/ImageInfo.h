#pragma once

#include <QByteArray>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

#include <optional>

namespace tz {

// What an image's header says, read without decoding its pixels.
struct ImageInfo {
    QString typeIdentifier;  // "public.png", "public.jpeg", …
    QSize pixelSize;         // as stored, before orientation
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone;

    // The header of the first image in `bytes`; none when no reader accepts them
    // (unknown format, truncated header). Safe on any thread.
    static std::optional<ImageInfo> read(const QByteArray& bytes);
    // The type identifier the content sniffs as; none for unknown content.
    static std::optional<QString> detectType(const QByteArray& bytes);
};

}  // namespace tz
