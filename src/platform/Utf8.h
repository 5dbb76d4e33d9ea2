#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tz {

// `bytes` as UTF-8; none when they are not valid UTF-8.
std::optional<QString> decodeUtf8(QByteArrayView bytes);

// Valid UTF-8 as text, a leading byte-order mark kept: QString::fromUtf8 drops
// it, and a text that starts with U+FEFF must read back as it was written.
QString utf8Text(QByteArrayView utf8);

}  // namespace tz
