#pragma once

#include "Clip.h"
#include "platform/Failure.h"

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

// `unsupported` is shown by the dialog and never returned by write; `system`
// carries the file system's or the rich-text writer's report.
using tz::Failure;

// A failure's own description; the export banner never shows it.
QString text(const Failure& failure);

// The formats offered for `clip`, in pop-up order; none when no format carries
// the whole clip (several items, an object without text, image or file, …).
std::vector<Format> formats(const Clip& clip);

// Writes `clip` in `format` (one of formats(clip)) to the path `destination`.
// The destination is either left as it was or wholly replaced. Blocks: call it
// off the GUI thread.
tl::expected<void, Failure> write(const Clip& clip, const Format& format, const QString& destination);

// Type identifiers that this system can encode images to, in a stable order.
QStringList encoderTypes();

// The extension of a file name as the save dialog sees it: after the last dot,
// empty for "name." and for a hidden name without another dot (".profile").
QString pathExtension(const QString& fileName);

// The last path component of a file URL, also for a folder written with a
// trailing slash ("file:///a/Photos/" gives "Photos").
QString lastPathComponent(const QUrl& url);

// `path` with "." + `ext` added unless its name already ends so; a save dialog
// that allows no other file types gives the file the chosen format's extension.
QString withExtension(const QString& path, const QString& ext);

}  // namespace ClipExport
}  // namespace tz
