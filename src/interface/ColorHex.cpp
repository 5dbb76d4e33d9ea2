/*
 * Parses text as hexadecimal into a 64-bit value and builds an opaque colour from its low 24 bits;
 * any failed parse becomes 0, which gives black.
 */
#include "ColorHex.h"

#include <optional>

namespace tz {
namespace {

std::optional<quint64> parseHex(QStringView text)
{
    if (text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : text) {
        // Only ASCII letters and digits get a digit value; a letter past 'f' maps above 15 and is
        // rejected.
        const int digit = QChar::isLetterOrNumber(c.unicode()) && c.unicode() < 128
            ? (c.isDigit() ? c.unicode() - '0' : (c.toLower().unicode() - 'a' + 10))
            : -1;
        if (digit < 0 || digit > 15)
            return std::nullopt;
        // If any of the top four bits is set, the next shift would lose them, so the text does not
        // fit.
        if (value > (~quint64(0) >> 4))
            return std::nullopt;
        value = (value << 4) | quint64(digit);
    }
    return value;
}

}  // namespace

QColor colorFromHex(QStringView text)
{
    const quint64 value = parseHex(text).value_or(0);
    return QColor(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

}  // namespace tz
