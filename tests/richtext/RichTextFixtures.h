/*
 * Fixture files are read from the TZ_RICHTEXT_FIXTURES directory. Pictures come from
 * TestImages::filled, encoded in the requested format. The PrintTo overloads in namespace tz are
 * found by gtest through argument-dependent lookup, so failed comparisons of TextStyle or RichText
 * print their contents.
 */
#pragma once

// Helpers shared by the rich-text tests: fixture files, small pictures and a
// readable printout of rich text for failure messages.
#include "TestImages.h"
#include "richtext/RichText.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

#include <ostream>
#include <string>

namespace tz::testing {

inline QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(TZ_RICHTEXT_FIXTURES "/") + QString::fromLatin1(name));
    // A file that cannot be opened gives an empty array instead of an error, so the test's own
    // assertions on the read result report it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A table case's name as a test name: letters and digits, "_" for the rest.
inline std::string caseName(const char* name)
{
    QString text = QString::fromLatin1(name);
    // For example, "cp1252 quotes" becomes "cp1252_quotes". gtest parameter names may hold only
    // letters, digits and underscores.
    for (QChar& c : text)
        if (!c.isLetterOrNumber())
            c = u'_';
    return text.toStdString();
}

// The default colour is opaque red in Qt's ARGB QRgb layout.
inline QByteArray encodedImage(const char* format, int width = 3, int height = 2, QRgb color = 0xffff0000)
{
    return TestImages::filled(QSize(width, height), QColor::fromRgba(color), format);
}

inline QByteArray pngBytes(int width = 3, int height = 2) { return encodedImage("PNG", width, height); }
inline QByteArray tiffBytes(int width = 3, int height = 2) { return encodedImage("TIFF", width, height); }

inline QByteArray u32(quint32 value)
{
    char bytes[4];
    // Stores value as four little-endian bytes. For example, 1 gives 01 00 00 00.
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// Only size and boldness are set. Every other field keeps the TextStyle default, so two calls with
// the same arguments give equal styles.
inline TextStyle styled(double size = 12, bool bold = false)
{
    TextStyle style;
    style.pointSize = size;
    style.bold = bold;
    return style;
}

inline TextAttachment picture(const QString& name, std::optional<QByteArray> bytes, QSizeF bounds = {})
{
    return TextAttachment{name, std::move(bytes), bounds};
}

}  // namespace tz::testing

namespace tz {

inline void PrintTo(const TextStyle& s, std::ostream* out)
{
    *out << "{" << s.family.toStdString() << " " << s.pointSize << (s.bold ? " b" : "") << (s.italic ? " i" : "")
         << (s.underline ? " u" : "") << (s.strike ? " s" : "");
    // Colour is printed only when it holds an Rgb, and background only as present or absent.
    if (const auto* rgb = std::get_if<Rgb>(&s.color))
        *out << " #" << int(rgb->red) << "," << int(rgb->green) << "," << int(rgb->blue);
    if (s.background)
        *out << " bg";
    if (s.baselineOffset != 0)
        *out << " base" << s.baselineOffset;
    if (!s.link.isEmpty())
        *out << " link=" << s.link.toStdString();
    *out << "}";
}

inline void PrintTo(const RichText& text, std::ostream* out)
{
    *out << "[";
    for (const RichText::Element& element : text.elements()) {
        if (const auto* run = std::get_if<TextRun>(&element)) {
            *out << '"' << run->text.toStdString() << '"';
            PrintTo(run->style, out);
        } else {
            // Any element that is not a TextRun is taken to be an attachment. A missing byte array
            // prints as -1 bytes.
            const auto& a = std::get<TextAttachment>(element);
            *out << "<" << a.fileName.toStdString() << " " << (a.bytes ? a.bytes->size() : -1) << "b "
                 << a.bounds.width() << "x" << a.bounds.height() << ">";
        }
        *out << " ";
    }
    *out << "]";
}

}  // namespace tz
