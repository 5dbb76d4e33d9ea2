/*
 * Tests the clip-export layer: which formats ClipExport::formats offers for a clip, what
 * ClipExport::write leaves on disk for each offered format, and how ExportTempItem clears items
 * left by a killed export. The offer cases form a table of expected labels, extensions and type
 * identifiers, compared in order. The writing tests share a fixture that owns a temporary folder
 * and check both file contents and that the folder holds exactly the expected entries. The failure
 * cases form a parameterised suite: each setUp builds a source and a destination, and snapshot
 * records the tree before and after write so that any change shows. Every write is given one of
 * the formats that formats returned for the same clip.
 */
#include "QtPrinters.h"
#include "TestClips.h"
#include "TestImages.h"
#include "core/ClipCoding.h"
#include "core/ClipExport.h"
#include "core/ExportTempItem.h"
#include "richtext/RichTextFormat.h"
#include "richtext/RtfdPackage.h"
#include "platform/TypeIdentifier.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tz {
namespace {

using ClipExport::Failure;
using ClipExport::Format;

using TestClips::bareClip;
using TestClips::fileClip;
using TestClips::payload;
using TestClips::textClip;

// The failure of a write; none when it succeeded.
std::optional<Failure> failureOf(const tl::expected<void, Failure>& written)
{
    // tl::expected converts to true on success, so error() is read only on failure; returning an
    // optional lets EXPECT_EQ compare against nullopt or a specific Failure.
    return written ? std::nullopt : std::optional<Failure>(written.error());
}

// A non-fatal check flags an empty encoding and names the format, so a missing image plugin shows
// as its own failure; the bytes are still returned, even when empty.
QByteArray encoded(const QImage& image, const char* format,
                   QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone)
{
    const QByteArray bytes = TestImages::encoded(image, format, orientation);
    EXPECT_FALSE(bytes.isEmpty()) << format;
    return bytes;
}

// ARGB32 keeps the alpha channel, which the half-transparent JPEG test needs to survive into its
// PNG.
QImage filled(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Takes a pointer to a Format member, so one helper collects labels, extensions or types, in offer
// order, for a whole-list comparison.
QStringList fieldOf(const std::vector<Format>& formats, QString Format::*field)
{
    QStringList values;
    for (const Format& format : formats)
        values.append(format.*field);
    return values;
}

// --- Offers

struct OfferCase {
    // Used only in SCOPED_TRACE, to tell which table row failed.
    const char* name;
    // One payload per clipboard item; two entries make a multi-item clip.
    std::vector<Payload> payloads;
    // Expected labels in offer order; exts and types run parallel to it by index, and all three
    // empty means nothing may be offered.
    QStringList labels;
    QStringList exts;
    QStringList types;
};

std::vector<OfferCase> offerCases()
{
    // Encoded once and shared by every case that needs a valid PNG.
    const QByteArray png = encoded(filled({4, 3}, Qt::red), "png");
    // A composition's bytes are themselves an encoded list of payloads, stored under
    // CompositionType.
    const QByteArray composition = ClipCoding::encodePayloads({payload({{Type::string, "part"}})});
    // Any text offers both of these, even when it does not look like Markdown.
    const QStringList text{"UTF-8 text", "Markdown"};
    const QStringList textExts{"txt", "md"};
    const QStringList textTypes{"public.plain-text", "net.daringfireball.markdown"};
    // Every detectable image is expected to get these three re-encodings after its own "Original"
    // entry.
    const QStringList reencoded{"PNG", "JPEG", "WebP"};
    const QStringList reencodedExts{"png", "jpg", "webp"};
    const QStringList reencodedTypes{Type::png, Type::jpeg, Type::webp};
    const QStringList package{"Rich text with attachments"};
    // Per the table: RTF adds a "Rich text" entry but HTML adds none; RTFD beside an image gives
    // the image formats; a composition is offered only through an RTFD beside it; multi-file,
    // object and empty clips get no formats.
    return {
        {"plain text", {payload({{Type::string, "hello"}})}, text, textExts, textTypes},
        {"Markdown-looking text", {payload({{Type::string, "## Title\n- item"}})}, text, textExts, textTypes},
        {"image PNG",
         {payload({{Type::png, png}})},
         QStringList{"Original (PNG)"} + reencoded,
         QStringList{"png"} + reencodedExts,
         QStringList{Type::png} + reencodedTypes},
        {"image TIFF",
         {payload({{Type::tiff, encoded(filled({4, 3}, Qt::red), "tiff")}})},
         QStringList{"Original (TIFF)"} + reencoded,
         QStringList{"tiff"} + reencodedExts,
         QStringList{Type::tiff} + reencodedTypes},
        {"image JPEG",
         {payload({{Type::jpeg, encoded(filled({4, 3}, Qt::red), "jpeg")}})},
         QStringList{"Original (JPEG)"} + reencoded,
         QStringList{"jpeg"} + reencodedExts,
         QStringList{Type::jpeg} + reencodedTypes},
        {"image beside its caption",
         {payload({{Type::png, png}, {Type::string, "caption"}})},
         QStringList{"Original (PNG)"} + reencoded,
         QStringList{"png"} + reencodedExts,
         QStringList{Type::png} + reencodedTypes},
        {"undetectable image bytes fall back to text",
         {payload({{Type::png, "not an image"}, {Type::string, "caption"}})},
         text,
         textExts,
         textTypes},
        {"rich text RTF",
         {payload({{Type::rtf, "{\\rtf1 Bold}"}, {Type::string, "Bold"}})},
         text + QStringList{"Rich text"},
         textExts + QStringList{"rtf"},
         textTypes + QStringList{Type::rtf}},
        {"rich text HTML", {payload({{Type::html, "<b>Bold</b>"}, {Type::string, "Bold"}})}, text, textExts, textTypes},
        {"rich text with attachments",
         {payload({{Type::rtfd, "rtfd bytes"}, {Type::string, "x"}})},
         package,
         {"rtfd"},
         {"com.apple.rtfd"}},
        {"RTFD beside an image is an image",
         {payload({{Type::rtfd, "rtfd bytes"}, {Type::png, png}})},
         QStringList{"Original (PNG)"} + reencoded,
         QStringList{"png"} + reencodedExts,
         QStringList{Type::png} + reencodedTypes},
        {"composition",
         {payload({{CompositionType, composition}, {Type::rtfd, "rtfd"}, {Type::png, png}})},
         package,
         {"rtfd"},
         {"com.apple.rtfd"}},
        {"composition without RTFD", {payload({{CompositionType, composition}, {Type::string, "part"}})}, {}, {}, {}},
        {"file", {payload({{Type::fileURL, "file:///tmp/report.pdf"}})}, {"Original file"}, {"pdf"}, {"com.adobe.pdf"}},
        {"file without extension",
         {payload({{Type::fileURL, "file:///tmp/example"}})},
         {"Original file"},
         {""},
         {Type::data}},
        {"hidden file", {payload({{Type::fileURL, "file:///tmp/.profile"}})}, {"Original file"}, {""}, {Type::data}},
        {"file of unknown extension",
         {payload({{Type::fileURL, "file:///tmp/a.xyz1"}})},
         {"Original file"},
         {"xyz1"},
         {Type::data}},
        {"multi-file",
         {payload({{Type::fileURL, "file:///tmp/a.txt"}}), payload({{Type::fileURL, "file:///tmp/b.txt"}})},
         {},
         {},
         {}},
        {"object", {payload({{"com.example.object", QByteArray(1, '\x01')}})}, {}, {}, {}},
        {"URL", {payload({{Type::url, "https://example.com/a?q=1"}})}, text, textExts, textTypes},
        {"no payloads", {}, {}, {}, {}},
    };
}

// Besides the three ordered lists, each offered format must carry exactly one source: original
// bytes, an image type to re-encode to, or a file URL, so the count of set optionals is 1.
TEST(ClipExportFormats, OffersOnlyFormatsThatCarryTheWholeClip)
{
    for (const OfferCase& c : offerCases()) {
        SCOPED_TRACE(c.name);
        // bareClip wraps the payloads without extra data, so only the payloads decide the offer.
        const std::vector<Format> offered = ClipExport::formats(bareClip(c.payloads));
        EXPECT_EQ(fieldOf(offered, &Format::label), c.labels);
        EXPECT_EQ(fieldOf(offered, &Format::ext), c.exts);
        EXPECT_EQ(fieldOf(offered, &Format::type), c.types);
        // For the "no payloads" case this loop does nothing; only the list checks apply.
        for (const Format& format : offered)
            EXPECT_EQ(
                int(format.original.has_value()) + int(format.imageType.has_value()) + int(format.file.has_value()), 1)
                << format.label.toStdString();
    }
}

// Checks the source each format carries, not only its label.
TEST(ClipExportFormats, ContentOfEachKindOfFormat)
{
    const QByteArray png = encoded(filled({4, 3}, Qt::red), "png");
    const std::vector<Format> image = ClipExport::formats(bareClip({payload({{Type::png, png}})}));
    ASSERT_EQ(image.size(), 4u);
    // Index 0 is the untouched original, so its bytes equal the PNG input exactly.
    EXPECT_EQ(image[0].original, png);
    // Order is Original, PNG, JPEG, WebP, so index 2 is the JPEG re-encoding.
    EXPECT_EQ(image[2].imageType, Type::jpeg);

    const std::vector<Format> text =
        ClipExport::formats(bareClip({payload({{Type::string, "caf\xc3\xa9"}, {Type::rtf, "{\\rtf1 x}"}})}));
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0].original, QByteArray("caf\xc3\xa9"));
    EXPECT_EQ(text[1].original, text[0].original);
    EXPECT_EQ(text[2].original, QByteArray("{\\rtf1 x}"));

    const std::vector<Format> file = ClipExport::formats(bareClip({payload({{Type::fileURL, "file:///tmp/a%20b.txt"}})}));
    ASSERT_EQ(file.size(), 1u);
    // The URL's %20 escape must be decoded, giving a local path with a space.
    EXPECT_EQ(file[0].file, QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")));
}

// --- Writing

class ClipExportWrite : public ::testing::Test {
protected:
    // Joins a name onto the fixture's temporary folder.
    QString path(const QString& name) const { return dir.filePath(name); }

    // ASSERT in a void helper returns only from the helper, so the calling test goes on after a
    // failed open.
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so a missing file fails a content check
        // instead of throwing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList entries() const
    {
        // Hidden and system entries are listed too, so no leftover temporary item escapes the
        // exact-list checks.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Created fresh for each test and removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(ClipExportWrite, FileCopyReplacesAnExistingFileAndLeavesNoTemporaryItem)
{
    // Binary bytes, including a zero byte, to catch any text or C-string handling of the copy.
    writeFile(QStringLiteral("source.bin"), QByteArray("\x00\x01\xfe\xff", 4));
    // The target is longer than the source, so a write that did not truncate would leave trailing
    // bytes.
    writeFile(QStringLiteral("target.bin"), "older and longer content");
    const Clip clip = fileClip(path(QStringLiteral("source.bin")));

    EXPECT_EQ(failureOf(ClipExport::write(clip, ClipExport::formats(clip).at(0), path(QStringLiteral("target.bin")))),
              std::nullopt);

    EXPECT_EQ(read(path(QStringLiteral("target.bin"))), QByteArray("\x00\x01\xfe\xff", 4));
    EXPECT_EQ(read(path(QStringLiteral("source.bin"))), QByteArray("\x00\x01\xfe\xff", 4));
    // Only the two named files: the copy replaced the target in place and left nothing temporary
    // beside it.
    EXPECT_EQ(entries(), (QStringList{"source.bin", "target.bin"}));
}

TEST_F(ClipExportWrite, WhatAKilledExportLeftGoesAtTheNextStartAndARunningOneStays)
{
    // This item stays alive in this process for the whole test, so it counts as running.
    ExportTempItem running(path(QStringLiteral("running.rtfd")), QStringLiteral(".rtfd"));
    ASSERT_TRUE(QDir().mkdir(running.path()));
    // Another process builds a package and is killed before its item goes.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ExportTempItem killed(path(QStringLiteral("killed.rtfd")), QStringLiteral(".rtfd"));
        // Nested content means clearing the abandoned item must remove a non-empty folder.
        QDir().mkpath(killed.path() + QStringLiteral("/inner"));
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have died by signal; a normal exit would mean it did not run as planned.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Both items must exist before cleanup, whatever names ExportTempItem gave them.
    ASSERT_EQ(entries().size(), 2) << entries().join(u' ').toStdString();

    ExportTempItem::removeAbandoned();
    // Only the running item may survive, so removeAbandoned must tell the killed process's item
    // from this one's.
    EXPECT_EQ(entries(), QStringList{QFileInfo(running.path()).fileName()});
}

// Where the red corner block of `image` lies, as a fraction of its size.
QPointF redCorner(const QImage& image)
{
    // Samples points 10% in from each corner; for the 40x20 test image, (0.1, 0.1) lands on pixel
    // (4, 2), inside the 12x8 red block.
    for (const QPointF corner : {QPointF(0.1, 0.1), QPointF(0.9, 0.1), QPointF(0.1, 0.9), QPointF(0.9, 0.9)}) {
        const QColor c = image.pixelColor(int(corner.x() * image.width()), int(corner.y() * image.height()));
        // Thresholds leave room for JPEG loss while still telling red from blue.
        if (c.red() > 200 && c.blue() < 60)
            return corner;
    }
    // A null point (0, 0), which equals no corner, means no red block was found.
    return {};
}

// Every re-encoding shows the picture the right way up: JPEG records the
// orientation as metadata, PNG and WebP (which cannot) carry it turned.
TEST_F(ClipExportWrite, ReencodingsShowThePictureAsItsOrientationSays)
{
    using T = QImageIOHandler;
    // All eight orientations: the identity, the mirror and flip variants, and the three rotations.
    const T::Transformations orientations[] = {T::TransformationNone,      T::TransformationMirror,
                                               T::TransformationRotate180, T::TransformationFlip,
                                               T::TransformationFlipAndRotate90, T::TransformationRotate90,
                                               T::TransformationMirrorAndRotate90, T::TransformationRotate270};
    // A wide image with a red block in one corner: mirroring or turning it moves the block to a
    // different corner, and a 90-degree turn swaps width and height.
    QImage stored = filled({40, 20}, Qt::blue);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            stored.setPixelColor(x, y, Qt::red);
    for (const T::Transformations orientation : orientations) {
        SCOPED_TRACE(int(orientation));
        const QByteArray bytes = encoded(stored, "tiff", orientation);
        // QBuffer needs a non-const array, so it reads a copy while the original bytes go into the
        // clip.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        QImageReader source(&buffer);
        source.setAutoTransform(true);
        // Qt's own auto-transformed reading of the source serves as the reference for how the
        // picture should look.
        const QImage shown = source.read();
        const Clip clip = bareClip({payload({{Type::tiff, bytes}})});
        for (const Format& format : ClipExport::formats(clip)) {
            // Only re-encodings are checked; the original format just copies the bytes.
            if (!format.imageType)
                continue;
            SCOPED_TRACE(format.label.toStdString());
            const QString target = path(QStringLiteral("out.") + format.ext);
            ASSERT_EQ(failureOf(ClipExport::write(clip, format, target)), std::nullopt);
            QImageReader reader(target);
            reader.setAutoTransform(true);
            const QImage written = reader.read();
            // A rotation left unapplied would show here as swapped width and height.
            EXPECT_EQ(written.size(), shown.size());
            EXPECT_EQ(redCorner(written), redCorner(shown));
            // For JPEG the orientation must also come back as metadata, matching the input
            // exactly.
            if (format.imageType == Type::jpeg) {
                EXPECT_EQ(reader.transformation(), orientation);
            }
        }
    }
}

TEST_F(ClipExportWrite, JpegOfHalfTransparentPixelsBlendsWithWhite)
{
    // Black at alpha 128 over white gives about 255 * 127/255, roughly 127 per channel; 4 either
    // way allows for JPEG loss.
    const Clip clip = bareClip({payload({{Type::png, encoded(filled({8, 8}, QColor(0, 0, 0, 128)), "png")}})});
    const std::vector<Format> offered = ClipExport::formats(clip);
    // Picked by extension, so the test does not depend on the JPEG entry's position.
    const auto jpeg = std::find_if(offered.begin(), offered.end(), [](const Format& f) { return f.ext == "jpg"; });
    ASSERT_NE(jpeg, offered.end());
    ASSERT_EQ(failureOf(ClipExport::write(clip, *jpeg, path(QStringLiteral("half.jpg")))), std::nullopt);
    const QColor pixel = QImage(path(QStringLiteral("half.jpg"))).pixelColor(4, 4);
    EXPECT_NEAR(pixel.red(), 127, 4);
    EXPECT_NEAR(pixel.blue(), 127, 4);
}

TEST_F(ClipExportWrite, PackageReplacesAnExistingPackageWhole)
{
    const QByteArray picture = encoded(filled({3, 2}, Qt::green), "png");
    // The document runs text, attachment, text, so element 1 is the attachment checked below.
    RichText document = RichText::plain(QStringLiteral("before "));
    document.appendAttachment({QStringLiteral("image.png"), picture, QSizeF()});
    document.appendText(QStringLiteral(" after"), {});
    const Clip clip = bareClip({payload({{Type::rtfd, RichTextFormat::writeFlatRtfd(document).value()}})});
    // An older package already holds a stale file; a merge into it would leave that file in place.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("doc.rtfd")));
    writeFile(QStringLiteral("doc.rtfd/stale.png"), "left from an older export");

    // Index 0 is the only format offered for an RTFD clip: the package.
    ASSERT_EQ(failureOf(ClipExport::write(clip, ClipExport::formats(clip).at(0), path(QStringLiteral("doc.rtfd")))), std::nullopt);

    const std::optional<RichText> written = RtfdPackage::read(path(QStringLiteral("doc.rtfd")));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->plainString(), document.plainString());
    ASSERT_EQ(written->attachmentCount(), 1);
    EXPECT_EQ(std::get<TextAttachment>(written->elements().at(1)).bytes, picture);
    // The stale file must be gone, showing the package was replaced whole.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("doc.rtfd/stale.png"))));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("doc.rtfd")});
}

TEST_F(ClipExportWrite, FolderIsCopiedWholeAndReplacesAnOlderCopy)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Photos/inner")));
    writeFile(QStringLiteral("Photos/a.txt"), "first");
    writeFile(QStringLiteral("Photos/inner/b.bin"), QByteArray("\x00\x01", 2));
    // A relative link inside the folder: the copy must keep it as a link, now resolving inside the
    // copy.
    ASSERT_EQ(::symlink("a.txt", QFile::encodeName(path(QStringLiteral("Photos/link"))).constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Copy")));
    writeFile(QStringLiteral("Copy/stale.txt"), "from an older copy");
    // The trailing slash marks a folder URL; lastPathComponent must still give "Photos".
    const Clip clip = bareClip({payload({{Type::fileURL, QUrl::fromLocalFile(path(QStringLiteral("Photos"))).toEncoded()
                                                           + "/"}})});
    const std::vector<Format> offered = ClipExport::formats(clip);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered.front().label, QStringLiteral("Original file"));
    EXPECT_EQ(ClipExport::lastPathComponent(*offered.front().file), QStringLiteral("Photos"));

    // "Fresh" does not yet exist, while "Copy" holds a stale file from an older copy; both must
    // end up as an exact copy.
    for (const char* name : {"Fresh", "Copy"}) {
        SCOPED_TRACE(name);
        const QString target = path(QLatin1String(name));
        ASSERT_EQ(failureOf(ClipExport::write(clip, offered.front(), target)), std::nullopt);
        EXPECT_EQ(read(target + QStringLiteral("/a.txt")), "first");
        EXPECT_EQ(read(target + QStringLiteral("/inner/b.bin")), QByteArray("\x00\x01", 2));
        // symLinkTarget gives an absolute path, so the link must resolve inside the copy, not back
        // into Photos.
        EXPECT_EQ(QFileInfo(target + QStringLiteral("/link")).symLinkTarget(), target + QStringLiteral("/a.txt"));
        EXPECT_FALSE(QFile::exists(target + QStringLiteral("/stale.txt")));
    }
    EXPECT_EQ(entries(), (QStringList{"Copy", "Fresh", "Photos"}));
    // Into itself: the copy would walk into the copy.
    EXPECT_EQ(failureOf(ClipExport::write(clip, offered.front(), path(QStringLiteral("Photos/inner/Again")))),
              Failure::source());
    EXPECT_EQ(QDir(path(QStringLiteral("Photos/inner"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("b.bin")});
}

TEST(ClipExportNames, ChosenExtensionIsForcedOntoTheName)
{
    // Each row gives a chosen path and extension, and the name expected back.
    const struct {
        const char* path;
        const char* ext;
        const char* result;
    } cases[] = {
        {"/tmp/Tezmorin.png", "png", "/tmp/Tezmorin.png"},
        {"/tmp/photo.PNG", "png", "/tmp/photo.PNG"},
        {"/tmp/notes.txt", "md", "/tmp/notes.txt.md"},
        {"/tmp/plain", "jpg", "/tmp/plain.jpg"},
        {"/tmp/Photos", "", "/tmp/Photos"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipExport::withExtension(QLatin1String(c.path), QLatin1String(c.ext)), QLatin1String(c.result))
            << c.path;
}

TEST_F(ClipExportWrite, ExportOntoASymbolicLinkReplacesTheLinkNotItsTarget)
{
    // Source for the file-copy case.
    writeFile(QStringLiteral("source.bin"), "copied file");
    // Document with an attachment, so the package case writes a folder.
    RichText document = RichText::plain(QStringLiteral("with a picture "));
    document.appendAttachment({QStringLiteral("image.png"), encoded(filled({3, 2}, Qt::green), "png"), QSizeF()});
    const struct {
        const char* name;
        Clip clip;
        QString ext;
    } cases[] = {
        {"text", bareClip({payload({{Type::string, "written text"}})}), QStringLiteral("txt")},
        {"re-encoded image", bareClip({payload({{Type::png, encoded(filled({4, 4}, Qt::red), "png")}})}), QStringLiteral("jpg")},
        {"file copy", fileClip(path(QStringLiteral("source.bin"))), QStringLiteral("bin")},
        {"package", bareClip({payload({{Type::rtfd, RichTextFormat::writeFlatRtfd(document).value()}})}), QStringLiteral("rtfd")},
    };
    // Each kind of write (bytes, re-encoded image, file copy, package) must replace the link
    // itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Format> offered = ClipExport::formats(c.clip);
        const auto format = std::find_if(offered.begin(), offered.end(), [&](const Format& f) { return f.ext == c.ext; });
        ASSERT_NE(format, offered.end());
        // Rewritten each round, so every case starts with the same target content.
        writeFile(QStringLiteral("victim"), "not ours to change");
        const QString link = path(QStringLiteral("link.") + c.ext);
        ASSERT_TRUE(QFile::link(path(QStringLiteral("victim")), link));

        // tl::expected converts to true on success, so any failure stops this case.
        ASSERT_TRUE(ClipExport::write(c.clip, *format, link));

        EXPECT_EQ(read(path(QStringLiteral("victim"))), QByteArray("not ours to change"));
        struct stat info;
        // lstat does not follow links, so it shows what now sits at the link path.
        ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &info), 0);
        EXPECT_FALSE(S_ISLNK(info.st_mode));
        // No temporary item remains, and no new name appears beside the link path.
        EXPECT_EQ(entries(), (QStringList{QStringLiteral("link.") + c.ext, QStringLiteral("source.bin"), QStringLiteral("victim")}));
        // The package case left a folder and the others left a file; both calls are needed to
        // clear either kind.
        QDir(link).removeRecursively();
        QFile::remove(link);
    }
}

TEST_F(ClipExportWrite, FormatsWithoutContentFailWithEncoding)
{
    const Clip image = bareClip({payload({{Type::png, encoded(filled({2, 2}, Qt::red), "png")}})});
    const Clip text = bareClip({payload({{Type::string, "text"}})});
    // Built by hand with every optional source empty, so nothing can be written from it.
    const Format empty{QStringLiteral("Empty"), QStringLiteral("bin"), Type::data, {}, {}, {}};
    Format jpeg = empty;
    jpeg.imageType = Type::jpeg;
    Format unknownEncoder = empty;
    unknownEncoder.imageType = QStringLiteral("com.example.none");

    EXPECT_EQ(failureOf(ClipExport::write(image, empty, path(QStringLiteral("a")))), Failure::encoding());
    // A JPEG re-encoding asked of a clip that holds no image.
    EXPECT_EQ(failureOf(ClipExport::write(text, jpeg, path(QStringLiteral("b")))), Failure::encoding());
    // An image type with no matching encoder.
    EXPECT_EQ(failureOf(ClipExport::write(image, unknownEncoder, path(QStringLiteral("c")))), Failure::encoding());
    // Encoding failures must create nothing at the destination.
    EXPECT_TRUE(entries().isEmpty());
}

// --- Failures leave the destination and its folder as they were

struct FailureCase {
    // Also gives the instantiated test its name, after non-alphanumerics are replaced.
    const char* name;
    // Makes the source and the destination in `dir`; returns the clip, the format
    // index and the destination.
    std::function<std::tuple<Clip, int, QString>(const QString& dir)> setUp;
    // The Failure kind that write must report.
    Failure::Kind expected;
    bool needsPermissions = false;  // root reads and writes through permission bits
};

// The path is returned even when the open fails, so setUps can build and name a file in one
// expression.
QString makeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

std::tuple<Clip, int, QString> copyOf(const QString& source, const QString& dir)
{
    // The target already holds "previous", so the snapshot shows whether a failed copy touched it.
    return {fileClip(source), 0, makeFile(dir + "/target.bin", "previous")};
}

std::vector<FailureCase> failureCases()
{
    using K = Failure::Kind;
    // "system" covers destinations that cannot be written, and also an RTFD payload that cannot be
    // read as a package; "source" covers originals that are missing, unreadable, not regular
    // files, the destination itself, or a folder that would contain its own copy.
    return {
        {"destination folder missing (file copy)",
         [](const QString& d) {
             return std::tuple{fileClip(makeFile(d + "/s.bin", "s")), 0, d + "/missing/t.bin"};
         },
         K::system},
        {"destination folder missing (bytes)",
         [](const QString& d) {
             return std::tuple{textClip(QStringLiteral("text")), 0, d + "/missing/t.txt"};
         },
         K::system},
        {"destination folder missing (re-encoded image)",
         [](const QString& d) {
             // Index 1 is the PNG re-encoding, since index 0 is the original.
             return std::tuple{bareClip({payload({{Type::png, encoded(filled({2, 2}, Qt::red), "png")}})}), 1,
                               d + "/missing/t.png"};
         },
         K::system},
        {"destination folder read-only (file copy)",
         [](const QString& d) {
             QDir(d).mkdir("locked");
             const QString source = makeFile(d + "/s.bin", "s");
             ::chmod(QFile::encodeName(source).constData(), 0644);  // only the folder may be in the way
             const auto result = copyOf(source, d + "/locked");
             ::chmod(QFile::encodeName(d + "/locked").constData(), 0555);
             return result;
         },
         K::system, true},
        {"destination folder read-only (bytes)",
         [](const QString& d) {
             QDir(d).mkdir("locked");
             // The old target exists and may be read, but nothing can be created or replaced in
             // the locked folder.
             const QString target = makeFile(d + "/locked/t.txt", "previous");
             ::chmod(QFile::encodeName(d + "/locked").constData(), 0555);
             return std::tuple{textClip(QStringLiteral("text")), 0, target};
         },
         K::system, true},
        {"destination is a folder (file copy)",
         [](const QString& d) {
             QDir(d).mkpath("folder/inside");
             // The destination is a non-empty folder, which a file copy must not replace.
             return std::tuple{fileClip(makeFile(d + "/s.bin", "s")), 0, d + "/folder"};
         },
         K::system},
        {"unreadable rich text with attachments",
         [](const QString& d) {
             return std::tuple{bareClip({payload({{Type::rtfd, "not a flat RTFD"}})}), 0,
                               makeFile(d + "/t.rtfd", "previous")};
         },
         K::system},
        {"vanished source", [](const QString& d) { return copyOf(d + "/gone.bin", d); }, K::source},
        {"unreadable source",
         [](const QString& d) {
             const QString source = makeFile(d + "/s.bin", "secret");
             ::chmod(QFile::encodeName(source).constData(), 0);
             return copyOf(source, d);
         },
         K::source, true},
        {"folder copied into itself",
         [](const QString& d) {
             QDir(d).mkpath("folder/inner");
             makeFile(d + "/folder/a.txt", "a");
             return std::tuple<Clip, int, QString>{fileClip(d + "/folder"), 0, d + "/folder/inner/copy"};
         },
         K::source},
        {"unreadable file inside a folder",
         [](const QString& d) {
             QDir(d).mkpath("folder");
             makeFile(d + "/folder/a.txt", "a");
             // Only one file in the folder is unreadable, so the copy fails partway and must leave
             // the old "copy" file as it was.
             makeFile(d + "/folder/secret.txt", "b");
             ::chmod(QFile::encodeName(d + "/folder/secret.txt").constData(), 0);
             return std::tuple<Clip, int, QString>{fileClip(d + "/folder"), 0, makeFile(d + "/copy", "previous")};
         },
         K::system, true},
        {"FIFO source",
         [](const QString& d) {
             ::mkfifo(QFile::encodeName(d + "/pipe").constData(), 0600);
             return copyOf(d + "/pipe", d);
         },
         K::source},
        {"device source", [](const QString& d) { return copyOf(QStringLiteral("/dev/null"), d); }, K::source},
        {"same file",
         [](const QString& d) {
             const QString source = makeFile(d + "/s.bin", "source");
             // Destination and source are the same path.
             return std::tuple{fileClip(source), 0, source};
         },
         K::source},
        {"same file through a hard link",
         [](const QString& d) {
             const QString source = makeFile(d + "/s.bin", "source");
             ::link(QFile::encodeName(source).constData(), QFile::encodeName(d + "/hard.bin").constData());
             return std::tuple{fileClip(source), 0, d + "/hard.bin"};
         },
         K::source},
        {"same file through a symbolic link",
         [](const QString& d) {
             const QString source = makeFile(d + "/s.bin", "source");
             QFile::link(source, d + "/soft.bin");
             // The clip names the link and the destination is its target, so both resolve to one
             // file.
             return std::tuple{fileClip(d + "/soft.bin"), 0, source};
         },
         K::source},
    };
}

// Everything in the folder tree: names, and the bytes of each file.
QStringList snapshot(const QString& root)
{
    // Example: a folder holding a.txt with "a" lists "folder/a.txt", "folder/61", then "folder": a
    // folder's contents come before its own name.
    QStringList items;
    QDir dir(root);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        // Linked folders are not followed, so a link cannot make the walk loop or leave the tree.
        if (info.isDir() && !info.isSymLink())
            for (const QString& inner : snapshot(info.filePath()))
                items.append(info.fileName() + "/" + inner);
        items.append(info.fileName());
        // Unreadable files appear by name only; opening them would fail.
        if (info.isFile() && !info.isSymLink() && info.isReadable()) {
            QFile file(info.filePath());
            // Only the first 1024 bytes, in hex, are compared, which is enough for these small
            // files.
            if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                items.append(QString::fromLatin1(file.read(1024).toHex()));
        }
    }
    return items;
}

// Lets gtest print a parameter by its name instead of raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// Root's effective user and group become "nobody" for the lifetime of this
// object; the saved set-user-ID lets the destructor switch back.
struct AsUnprivilegedUser {
    // False when either switch failed; the test then stops before writing.
    bool active = false;
    AsUnprivilegedUser()
    {
        // Falls back to fixed ids when the system has no entry by this name.
        const struct passwd* nobody = ::getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        const gid_t gid = nobody ? nobody->pw_gid : 65534;
        // The group goes first: once the effective user is no longer root, the group could not be
        // changed.
        active = ::setegid(gid) == 0 && ::seteuid(uid) == 0;
    }
    // Restores root in the reverse order: the user first, since only root may set the group back.
    ~AsUnprivilegedUser()
    {
        if (::seteuid(0) != 0 || ::setegid(0) != 0)
            std::abort();  // the rest of the run must not go on as another user
    }
    // Copies are deleted, so the switch back runs exactly once.
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;
};

class ClipExportFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ClipExportFailure, LeavesDestinationAsItWasWithoutTemporaryItems)
{
    const FailureCase& c = GetParam();
    // Permission bits do not stop root: such cases write as an ordinary user, in a
    // folder that user can reach (the test's own temporary folder is private).
    const bool asOrdinaryUser = c.needsPermissions && ::geteuid() == 0;
    // A folder under /tmp, which the ordinary user can reach once its mode is opened to 0755
    // below.
    QTemporaryDir dir(asOrdinaryUser ? QStringLiteral("/tmp/tz-export-XXXXXX") : QDir::tempPath() + "/XXXXXX");
    ASSERT_TRUE(dir.isValid());
    // setUp builds everything as the current user, before any switch.
    const auto [clip, index, destination] = c.setUp(dir.path());
    const std::vector<Format> offered = ClipExport::formats(clip);
    // The index must name an offered format, or the case is misconfigured.
    ASSERT_GT(offered.size(), size_t(index));
    // Taken before the write; after it, the tree must match exactly.
    const QStringList before = snapshot(dir.path());

    std::optional<Failure> failure;
    if (asOrdinaryUser) {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        // The scope ends right after the write, so root is restored before the assertions and
        // cleanup.
        const AsUnprivilegedUser user;
        ASSERT_TRUE(user.active) << "could not switch to an ordinary user";
        failure = failureOf(ClipExport::write(clip, offered[size_t(index)], destination));
    } else {
        failure = failureOf(ClipExport::write(clip, offered[size_t(index)], destination));
    }

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, c.expected);
    // Source failures must give the user this exact message.
    if (c.expected == Failure::Kind::source) {
        EXPECT_EQ(ClipExport::text(*failure), QStringLiteral("The original file is unavailable."));
    }
    // Unchanged names and bytes mean the destination and its folder are as they were, with no
    // temporary item left.
    EXPECT_EQ(snapshot(dir.path()), before);
    ::chmod(QFile::encodeName(dir.path() + "/locked").constData(), 0755);  // lets QTemporaryDir clean up
}

// The generator turns each case name into a test name, since gtest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Paths, ClipExportFailure, ::testing::ValuesIn(failureCases()),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(uchar(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
}  // namespace tz

namespace tz {
// Prints a Failure's kind number and message text in gtest failure output.
void PrintTo(const Failure& failure, std::ostream* out)
{
    *out << int(failure.kind) << " " << ClipExport::text(failure).toStdString();
}
}  // namespace tz
