#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <map>

namespace tz {

// The Windows and Mac code pages that RTF names in \ansicpgN, \mac, \pc and a
// font's \fcharsetN, decoded through QStringDecoder (ICU).
class RtfCodePage {
public:
    static constexpr int ansi = 1252;

    // The code page of a font's \fcharsetN; 0 when the font uses the document's.
    static int fromCharset(int charset);

    // `bytes` in the code page; an unknown page reads as 1252. Keeps one
    // decoder per page, so one instance serves one reader on one thread.
    QString decode(int codePage, QByteArrayView bytes);

private:
    QStringDecoder* decoder(int codePage);

    std::map<int, QStringDecoder> m_decoders;
};

}  // namespace tz
