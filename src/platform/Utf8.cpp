#include "Utf8.h"

#include <QStringDecoder>

namespace tz {

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    // Keep a leading byte-order mark as text, like a strict UTF-8 reader does.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString utf8Text(QByteArrayView utf8)
{
    QString text = QString::fromUtf8(utf8);
    if (utf8.startsWith("\xEF\xBB\xBF"))
        text.prepend(QChar(0xFEFF));
    return text;
}

}  // namespace tz
