#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tz {

// Reads a display's identity out of its EDID block.
namespace Edid {

// A stable id for the display: a name-based UUID (upper case, 8-4-4-4-12) of its
// manufacturer, product, serial number and date of manufacture (bytes 8 to 17).
// None when the bytes are not an EDID block.
std::optional<QString> displayId(const QByteArray& edid);

}  // namespace Edid
}  // namespace tz
