#pragma once

#include "core/Clip.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <initializer_list>
#include <utility>

namespace tz::SelfTestFixtures {

// The documentation domain of the fixtures, forward and reversed.
inline const QString fixtureURL = QStringLiteral("https://example.com/a?q=one&b=two#part");
inline const QString privateDomain = QStringLiteral("com.example");

// A clip made the way capture makes one, from a single payload.
Clip clip(std::initializer_list<std::pair<QString, QByteArray>> representations, const QString& source);
// A payload from (type, bytes) pairs.
Payload payload(std::initializer_list<Payload::Entry> representations);
// An image encoded in `format` ("png", "tiff", …); fatal when the encoder is missing.
QByteArray encode(const QImage& image, const char* format);
// The red 30 × 20 image of the catalogue.
QImage redImage();

}  // namespace tz::SelfTestFixtures
