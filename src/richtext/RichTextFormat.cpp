/*
 * Routes each kind to its reader or writer. Running out of memory gives an empty optional instead
 * of an exception.
 */
#include "RichTextFormat.h"

#include "FlatRtfd.h"
#include "HtmlReader.h"
#include "HtmlWriter.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "platform/TypeIdentifier.h"

#include <new>

namespace tz::RichTextFormat {

// Compares exactly against the three type identifiers; any other string gives none.
std::optional<Kind> kindOf(const QString& typeIdentifier)
{
    if (typeIdentifier == Type::rtf)
        return Kind::Rtf;
    if (typeIdentifier == Type::html)
        return Kind::Html;
    if (typeIdentifier == Type::rtfd)
        return Kind::FlatRtfd;
    return std::nullopt;
}

std::optional<RichText> read(Kind kind, const QByteArray& bytes)
{
    // Only bad_alloc is caught here. A Kind value outside the three cases also leaves the switch
    // and gives none.
    try {
        switch (kind) {
        case Kind::Rtf: return RtfReader::read(bytes);
        case Kind::Html: return HtmlReader::read(bytes);
        case Kind::FlatRtfd: return FlatRtfd::read(bytes);
        }
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

std::optional<QByteArray> writeRtf(const RichText& text)
{
    try {
        return RtfWriter::write(text);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<QByteArray> writeFlatRtfd(const RichText& text) { return FlatRtfd::write(text); }

std::optional<QByteArray> writeHtml(const RichText& text, const QList<QByteArray>* sources)
{
    try {
        return HtmlWriter::write(text, sources);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace tz::RichTextFormat
