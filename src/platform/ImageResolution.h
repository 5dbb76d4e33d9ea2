#pragma once

#include <QByteArrayView>

#include <optional>

namespace tz {

// The horizontal resolution an image file states about itself, in dots per
// inch: PNG's pHYs chunk, JPEG's JFIF density or EXIF XResolution, TIFF's
// XResolution. None when the file states none (or only an aspect ratio).
// Reads only the headers; safe on any thread and with any bytes.
namespace ImageResolution {

std::optional<double> horizontalDpi(QByteArrayView bytes);

}  // namespace ImageResolution
}  // namespace tz
