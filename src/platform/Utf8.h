#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tz {

// `bytes` as UTF-8; none when they are not valid UTF-8.
std::optional<QString> decodeUtf8(QByteArrayView bytes);

}  // namespace tz
