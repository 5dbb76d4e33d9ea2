#include "Edid.h"

#include <QUuid>

namespace tz::Edid {
namespace {

// Our own namespace for the name-based display ids; never change it, or every
// remembered window position is lost.
const QUuid idNamespace(QStringLiteral("{6d1f3c52-4b8e-4f0a-9a57-2f4c1b7e9d30}"));

constexpr char header[] = "\x00\xff\xff\xff\xff\xff\xff\x00";

}  // namespace

std::optional<QString> displayId(const QByteArray& edid)
{
    if (edid.size() < 128 || !edid.startsWith(QByteArray::fromRawData(header, 8)))
        return std::nullopt;
    const QUuid id = QUuid::createUuidV5(idNamespace, edid.mid(8, 10));
    return id.toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace tz::Edid
