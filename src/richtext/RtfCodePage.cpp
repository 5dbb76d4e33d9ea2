/*
 * Converts runs of RTF text bytes into QString under a Windows or Mac code page number, and maps a
 * font's \fcharsetN value to such a number. decode() first checks for pure ASCII and converts it
 * directly. Otherwise decoder() replaces any page that has no entry in encodingName's table with
 * 1252. It then builds a stateless QStringDecoder for that page on first use and caches it in
 * m_decoders, keyed by page, so later calls reuse it. If ICU cannot make a decoder for the page,
 * decode() falls back to Latin-1.
 */
#include "RtfCodePage.h"

namespace tz {
namespace {

// The ICU name of a code page; none for pages we do not know.
const char* encodingName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 860: return "IBM860";
    case 862: return "IBM862";
    case 863: return "IBM863";
    case 865: return "IBM865";
    case 866: return "IBM866";
    case 874: return "windows-874";
    case 932: return "windows-31j";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 10001: return "x-mac-japanese";
    case 10007: return "x-mac-cyrillic";
    case 20127: return "US-ASCII";
    case 20866: return "KOI8-R";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28595: return "ISO-8859-5";
    case 28597: return "ISO-8859-7";
    case 65001: return "UTF-8";
    // Any other page, including 0, gives null; decoder() takes that as a request for 1252.
    default: return nullptr;
    }
}

bool isAscii(QByteArrayView bytes)
{
    // Any byte with the high bit set means the page's decoder is needed; an empty view counts as
    // ASCII.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

}  // namespace

int RtfCodePage::fromCharset(int charset)
{
    switch (charset) {
    case 77: return 10000;
    case 78: return 10001;
    case 89: return 10007;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;  // 0 ANSI, 1 default, 2 symbol: the document's page
    }
}

QStringDecoder* RtfCodePage::decoder(int codePage)
{
    // Unnamed pages are folded into 1252 before the lookup, so they share the cached 1252 decoder
    // instead of each getting an entry.
    if (!encodingName(codePage))
        codePage = ansi;
    auto found = m_decoders.find(codePage);
    if (found == m_decoders.end()) {
        QStringDecoder made(encodingName(codePage), QStringConverter::Flag::Stateless);
        // An invalid decoder is not cached, so each later call for that page tries again and
        // decode() falls back to Latin-1.
        if (!made.isValid())
            return nullptr;
        found = m_decoders.emplace(codePage, std::move(made)).first;
    }
    return &found->second;
}

QString RtfCodePage::decode(int codePage, QByteArrayView bytes)
{
    // Most RTF text is ASCII, which every page we know keeps as it is.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder* found = decoder(codePage);
    if (!found)
        return QString::fromLatin1(bytes);
    // Clears any partial multibyte sequence left by the previous call, so each run of bytes is
    // decoded on its own.
    found->resetState();
    return found->decode(bytes);
}

}  // namespace tz
