/*
 * Exercises clip export end to end: it makes a uniquely named temporary folder with its own
 * fixtures, writes clips there through ClipExport in the formats it offers, reads the files back
 * and reports each expectation as a validation line. exportChecks runs the groups in a fixed order
 * so the output lines keep the catalogue's order, and it calls the caller's afterTextChecks hook
 * between the text and matte checks. The file checks also drive the caller's Store through purge
 * and erase to show that neither touches files outside the store. The folder is removed
 * recursively after the last group.
 */
#include "SelfTestsExport.h"

#include "SelfTestFixtures.h"
#include "ValidationLine.h"
#include "core/ClipExport.h"
#include "core/Store.h"
#include "richtext/RtfdPackage.h"
#include "platform/TypeIdentifier.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace tz::SelfTests {
namespace {

using namespace SelfTestFixtures;

// The fixtures that only the export checks use, made in the catalogue's order.
struct ExportFolder {
    // Uniquely named folder under the system temporary directory; every path the checks write is
    // built inside it through path().
    QDir folder;
    Clip transparent;
    // Path of the file holding sourceBytes, which both file clips reference by file URL.
    QString sourcePath;
    // Clip with one file-URL payload pointing at sourcePath.
    Clip fileClip2;
    // The same file payload twice, used to show that no format is offered for more than one file.
    Clip multiFile;

    QString path(const QString& name) const { return folder.filePath(name); }
};

// Fixed five-byte content of the source file, compared byte for byte after copying; the explicit
// length keeps the leading zero byte, where the plain C-string constructor would stop at it and
// give an empty array.
const QByteArray sourceBytes("\x00\x01\x02\xfe\xff", 5);

// Reads a whole file, reporting a validation failure with Qt's error text when it cannot be
// opened.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ValidationLine::fail(QStringLiteral("reading %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// A short write counts as a failure, just as a failed open does.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ValidationLine::fail(QStringLiteral("writing %1: %2").arg(path, file.errorString()));
}

// A Failure returned by ClipExport becomes a validation failure carrying its readable text.
void exportTo(const Clip& clip, const ClipExport::Format& format, const QString& path)
{
    if (const tl::expected<void, Failure> written = ClipExport::write(clip, format, path); !written)
        ValidationLine::fail(QStringLiteral("exporting %1: %2").arg(path, ClipExport::text(written.error())));
}

ExportFolder makeFixtures()
{
    // A fresh UUID in the name keeps separate or leftover runs from sharing files.
    const QString path = QDir::temp().filePath(QStringLiteral("Tezmorin-export-")
                                               + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (!QDir().mkpath(path))
        ValidationLine::fail(QStringLiteral("the export folder %1 could not be made").arg(path));
    // The clip and path fields start empty and are filled below in the order the catalogue makes
    // them.
    ExportFolder f{QDir(path), {}, {}, {}, {}};
    // A 2×2 fully transparent image gives the JPEG export alpha that it has to flatten against a
    // matte.
    QImage clear(2, 2, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    f.transparent = clip({{Type::png, encode(clear, "png")}}, QStringLiteral("Fixture"));
    f.sourcePath = f.path(QStringLiteral("original.bin"));
    writeFile(f.sourcePath, sourceBytes);
    // One payload backs both file clips, so both point at the same source file.
    const Payload file = payload({{Type::fileURL, QUrl::fromLocalFile(f.sourcePath).toEncoded()}});
    f.fileClip2 = Clip::make({file}, QStringLiteral("Fixture"));
    f.multiFile = Clip::make({file, file}, QStringLiteral("Fixture"));
    return f;
}

// QImage::fromData yields a null image for bytes that no installed reader decodes.
bool decodes(const QByteArray& bytes) { return !QImage::fromData(bytes).isNull(); }

void imageChecks(const ExportFixtures& c, const ExportFolder& f)
{
    // Each offered format writes its own image.<ext> file, so formats do not overwrite one
    // another.
    for (const ClipExport::Format& format : ClipExport::formats(c.image)) {
        const QString path = f.path(QStringLiteral("image.") + format.ext);
        exportTo(c.image, format, path);
        const QByteArray written = readFile(path);
        ValidationLine::check(decodes(written),
                              QStringLiteral("export ") + format.label + QStringLiteral(" has decodable image bytes"));
        // Only a format carrying the clip's original bytes must match exactly; re-encoded formats
        // need only decode.
        if (format.original)
            ValidationLine::check(written == *format.original, QStringLiteral("original image exports byte for byte"));
    }
}

void textChecks(const ExportFixtures& c, const ExportFolder& f)
{
    for (const ClipExport::Format& format : ClipExport::formats(c.textA)) {
        const QString path = f.path(QStringLiteral("text.") + format.ext);
        exportTo(c.textA, format, path);
        // Whichever text format is offered, the file must hold the Markdown source unchanged
        // rather than a rendered form.
        ValidationLine::check(QString::fromUtf8(readFile(path)) == QLatin1String("## Literal markdown"),
                              QStringLiteral("UTF-8 text/Markdown exports literal content"));
    }
}

void matteCheck(const ExportFolder& f)
{
    const std::vector<ClipExport::Format> offered = ClipExport::formats(f.transparent);
    // The matte check needs a JPEG option; its absence is reported as a failure rather than
    // skipped.
    const auto jpeg = std::find_if(offered.begin(), offered.end(),
                                   [](const ClipExport::Format& format) { return format.ext == QLatin1String("jpg"); });
    if (jpeg == offered.end())
        ValidationLine::fail(QStringLiteral("no JPEG export is offered for the transparent clip"));
    const QString path = f.path(QStringLiteral("alpha.jpg"));
    exportTo(f.transparent, *jpeg, path);
    const QImage image = QImage::fromData(readFile(path));
    // An undecodable file is treated as a black pixel, so the near-white test fails instead of
    // reading a null image. Each channel must exceed 0.95, which is above about 242 of 255.
    const QColor pixel = image.isNull() ? QColor(Qt::black) : image.pixelColor(0, 0).toRgb();
    ValidationLine::check(pixel.redF() > 0.95 && pixel.greenF() > 0.95 && pixel.blueF() > 0.95,
                          QStringLiteral("JPEG transparent pixels use documented white matte"));
}

// The encoders as an array literal: ["public.jpeg", "public.png", …].
QString encoderList()
{
    QStringList quoted;
    // With no encoder types the result is an empty pair of brackets.
    for (const QString& type : ClipExport::encoderTypes())
        quoted.append(QLatin1Char('"') + type + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void unsupportedChecks(const ExportFixtures& c)
{
    const std::vector<ClipExport::Format> composed = ClipExport::formats(c.composed);
    // Requiring a non-empty list keeps all_of from passing vacuously, and every offered format
    // must be the rtfd package.
    ValidationLine::check(!composed.empty() && std::all_of(composed.begin(), composed.end(),
                                                           [](const ClipExport::Format& format) {
                                                               return format.ext == QLatin1String("rtfd");
                                                           }),
                          QStringLiteral("composition export preserves whole document"));
    // An object clip must be offered no format at all.
    ValidationLine::check(ClipExport::formats(c.object).empty(), QStringLiteral("unsupported export is honest"));
    ValidationLine::info(QStringLiteral("CAPABILITY: ImageIO encoders: ") + encoderList());
}

// Reports a failure when the clip offers nothing; otherwise the first offered format is the one
// exercised.
ClipExport::Format firstFormat(const Clip& clip, const char* name)
{
    const std::vector<ClipExport::Format> offered = ClipExport::formats(clip);
    if (offered.empty())
        ValidationLine::fail(QStringLiteral("no export format is offered for the %1").arg(QLatin1String(name)));
    return offered.front();
}

void fileChecks(const ExportFixtures& c, const ExportFolder& f)
{
    const ClipExport::Format copy = firstFormat(f.fileClip2, "file clip");
    const QString copied = f.path(QStringLiteral("copied.bin"));
    exportTo(f.fileClip2, copy, copied);
    // Both the copy and the untouched source must equal sourceBytes.
    ValidationLine::check(readFile(copied) == sourceBytes && readFile(f.sourcePath) == sourceBytes,
                          QStringLiteral("file export copies original bytes and preserves source"));
    // Exporting onto the source path itself must be refused; success is reported as fatal, and the
    // next check confirms the source bytes survived.
    if (ClipExport::write(f.fileClip2, copy, f.sourcePath).has_value())
        ValidationLine::fatal(QStringLiteral("source overwrite permitted"));
    ValidationLine::check(readFile(f.sourcePath) == sourceBytes,
                          QStringLiteral("file export refuses to replace its own source"));
    ValidationLine::check(ClipExport::formats(f.multiFile).empty(),
                          QStringLiteral("multi-file export reports limitation instead of exporting first"));

    // Purge and then erase run on the caller's store with only fileClip2 loaded, and both files
    // must still exist after each.
    const auto bothExist = [&] { return QFile::exists(f.sourcePath) && QFile::exists(copied); };
    c.store.setClips({f.fileClip2});
    c.store.purge(f.fileClip2.id);
    ValidationLine::check(bothExist(), QStringLiteral("purge never deletes source or exported files"));
    c.store.setClips({f.fileClip2});
    c.store.erase();
    ValidationLine::check(bothExist(), QStringLiteral("purge all preserves external source and export files"));
}

void packageCheck(const ExportFixtures& c, const ExportFolder& f)
{
    const QString path = f.path(QStringLiteral("composition.rtfd"));
    exportTo(c.composed, firstFormat(c.composed, "composed clip"), path);
    // Reading the package back through RtfdPackage checks the output as a document, not just as
    // bytes on disk.
    const std::optional<RichText> document = RtfdPackage::read(path);
    if (!document)
        ValidationLine::fail(QStringLiteral("the exported package %1 does not read as rich text").arg(path));
    const std::vector<AttachmentRun> runs = document->attachmentRuns();
    // Counts runs that carry an attachment; the composed fixture must yield exactly two, plus text
    // containing fixtureURL.
    const auto pictures
        = std::count_if(runs.begin(), runs.end(), [](const AttachmentRun& run) { return run.attachment.has_value(); });
    ValidationLine::check(pictures == 2 && document->plainString().contains(fixtureURL),
                          QStringLiteral("exported rich composition retains both images and text"));
}

}  // namespace

void exportChecks(const ExportFixtures& fixtures)
{
    ExportFolder folder = makeFixtures();
    imageChecks(fixtures, folder);
    textChecks(fixtures, folder);
    // The hook is optional; an empty std::function is skipped.
    if (fixtures.afterTextChecks)
        fixtures.afterTextChecks();
    matteCheck(folder);
    unsupportedChecks(fixtures);
    fileChecks(fixtures, folder);
    packageCheck(fixtures, folder);
    // Deletes the folder together with everything written into it, including the source and copied
    // files.
    folder.folder.removeRecursively();
}

}  // namespace tz::SelfTests
