#pragma once

#include "Clip.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace tz {

// Writes one clip to a file in a format that keeps its content whole. Offers
// nothing rather than a partial export. Pure functions; safe on any thread.
namespace ClipExport {

// One offered format. Exactly one of `original`, `imageType` and `file` is set.
struct Format {
    QString label;                    // title in the format pop-up
    QString ext;                      // extension of the written file; empty only for a file without one
    QString type;                     // type identifier the save dialog allows
    std::optional<QByteArray> original;  // bytes written as they are
    std::optional<QString> imageType;    // type identifier of a re-encoded image
    std::optional<QUrl> file;            // source of the file copy

    friend bool operator==(const Format&, const Format&) = default;
};

struct Failure {
    enum class Kind {
        unsupported,  // nothing can be offered (shown by the dialog, never returned by write)
        encoding,
        source,
        system,  // a file-system or rich-text error; `detail` holds its report
    };
    Kind kind;
    QString detail;

    static Failure unsupported() { return {Kind::unsupported, {}}; }
    static Failure encoding() { return {Kind::encoding, {}}; }
    static Failure source() { return {Kind::source, {}}; }
    static Failure system(const QString& report) { return {Kind::system, report}; }

    // The failure's own description; the export banner never shows it.
    QString text() const;

    friend bool operator==(const Failure&, const Failure&) = default;
};

// The formats offered for `clip`, in pop-up order; none when no format carries
// the whole clip (several items, an object without text, image or file, …).
std::vector<Format> formats(const Clip& clip);

// Writes `clip` in `format` (one of formats(clip)) to the path `destination`.
// The destination is either left as it was or wholly replaced. Blocks: call it
// off the GUI thread.
std::optional<Failure> write(const Clip& clip, const Format& format, const QString& destination);

// Type identifiers that this system can encode images to, in a stable order.
QStringList encoderTypes();

// The extension of a file name as the save dialog sees it: after the last dot,
// empty for "name." and for a hidden name without another dot (".profile").
QString pathExtension(const QString& fileName);

}  // namespace ClipExport
}  // namespace tz
