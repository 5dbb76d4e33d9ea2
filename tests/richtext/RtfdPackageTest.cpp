/*
 * Tests for writing and reading RTFD packages as folders on disk, in temporary folders that are
 * listed after each step. Writing must produce TXT.rtf plus one file per attachment, rename
 * clashing names, replace whatever sits at the destination, and leave nothing behind when it
 * fails. When reading, names that climb out of the package, enter a subfolder, pass through a
 * symbolic link or point at a folder are expected to give attachments without bytes.
 */
#include "RichTextFixtures.h"

#include "richtext/FlatRtfd.h"
#include "richtext/RtfdPackage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tz {
namespace {

using testing::picture;
using testing::u32;

// Lists every entry below the folder, hidden and system ones included, as relative paths, sorted
// so that comparisons do not depend on iteration order.
QStringList everythingUnder(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Two attachments both named "image.png" but with different PNG sizes, so the writer must rename
// one.
RichText twoImages()
{
    RichText text = RichText::plain(QStringLiteral("https://example.com/a "), testing::styled(13));
    text.appendAttachment(picture(QStringLiteral("image.png"), testing::pngBytes(), QSizeF(3, 2)));
    text.appendText(QStringLiteral("\nB\n"), testing::styled(13));
    text.appendAttachment(picture(QStringLiteral("image.png"), testing::pngBytes(4, 4), QSizeF(4, 4)));
    return text;
}

TEST(RtfdPackage, WritesAndReadsBack)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString package = scratch.filePath(QStringLiteral("composition.rtfd"));
    ASSERT_TRUE(RtfdPackage::write(twoImages(), package));
    // The second picture is stored as "image 1.png", and nothing else appears in the listing.
    EXPECT_EQ(everythingUnder(scratch.path()),
              (QStringList{"composition.rtfd", "composition.rtfd/TXT.rtf", "composition.rtfd/image 1.png",
                           "composition.rtfd/image.png"}));
    // The renamed file must hold the 4 by 4 picture, not the first one.
    EXPECT_EQ(readFile(package + QStringLiteral("/image 1.png")), testing::pngBytes(4, 4));

    const std::optional<RichText> read = RtfdPackage::read(package);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->attachmentCount(), 2);
    EXPECT_TRUE(read->plainString().contains(QStringLiteral("https://example.com/a")));
    // Four runs: the leading text, the first picture, "\nB\n" and the second picture.
    EXPECT_EQ(read->attachmentRuns().size(), 4u);
}

// Names from a flat RTFD never leave the package folder.
TEST(RtfdPackage, HostileNamesStayInside)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QByteArray txt = "{\\rtf1 {{\\NeXTGraphic ../evil.png \\width20 \\height20}\xac}"
                           "{{\\NeXTGraphic a/b.png \\width20 \\height20}\xac}"
                           "{{\\NeXTGraphic . \\width20 \\height20}\xac}"
                           "{{\\NeXTGraphic .. \\width20 \\height20}\xac}"
                           "{{\\NeXTGraphic /tmp/abs.png \\width20 \\height20}\xac}}";
    const auto file = [](const QByteArray& contents) { return u32(1) + u32(quint32(contents.size())) + contents; };
    const QByteArray png = testing::pngBytes();
    const std::vector<std::pair<QByteArray, QByteArray>> entries = {
        {"TXT.rtf", file(txt)}, {"../evil.png", file(png)}, {"a/b.png", file(png)},
        {".", file(png)},        {"..", file(png)},         {"/tmp/abs.png", file(png)}};
    // The root is built by hand in the flat RTFD directory layout: kind 3, count, names, sizes,
    // then nodes.
    QByteArray root = u32(3) + u32(quint32(entries.size()));
    for (const auto& e : entries)
        root += u32(quint32(e.first.size())) + e.first;
    for (const auto& e : entries)
        root += u32(quint32(e.second.size()));
    for (const auto& e : entries)
        root += e.second;
    // ".." holding a file makes the root a lone file; drop it for a readable document.
    const std::optional<RichText> text = FlatRtfd::read("rtfd" + u32(0) + root);
    ASSERT_FALSE(text) << "a root with '..' is a file, not an RTFD";

    std::vector<std::pair<QByteArray, QByteArray>> readable = entries;
    // Index 4 is the ".." entry; removing it leaves TXT.rtf and four named files.
    readable.erase(readable.begin() + 4);
    QByteArray root2 = u32(3) + u32(quint32(readable.size()));
    for (const auto& e : readable)
        root2 += u32(quint32(e.first.size())) + e.first;
    for (const auto& e : readable)
        root2 += u32(quint32(e.second.size()));
    for (const auto& e : readable)
        root2 += e.second;
    const std::optional<RichText> hostile = FlatRtfd::read("rtfd" + u32(0) + root2);
    ASSERT_TRUE(hostile);
    // Five attachments, because TXT.rtf names five pictures, including "..", which no longer has
    // an entry.
    ASSERT_EQ(hostile->attachmentCount(), 5);

    const QString inner = scratch.filePath(QStringLiteral("deep/er"));
    ASSERT_TRUE(QDir().mkpath(inner));
    const QString package = inner + QStringLiteral("/export.rtfd");
    // The package sits two levels down, so a name climbing out would land in deep or deep/er,
    // where the check below catches it.
    ASSERT_TRUE(RtfdPackage::write(*hostile, package));
    const QStringList written = everythingUnder(scratch.path());
    for (const QString& path : written)
        EXPECT_TRUE(path.startsWith(QLatin1String("deep/er/export.rtfd")) || path == QLatin1String("deep")
                    || path == QLatin1String("deep/er"))
            << path.toStdString();
    // /tmp/abs.png may already exist, so the check fails only if it holds exactly this PNG.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/abs.png")) && readFile(QStringLiteral("/tmp/abs.png")) == png);
    const std::optional<RichText> back = RtfdPackage::read(package);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->attachmentCount(), 5);
}

TEST(RtfdPackage, ReplacesAnExistingPackageWhole)
{
    QTemporaryDir scratch;
    const QString package = scratch.filePath(QStringLiteral("p.rtfd"));
    // The old package holds a subfolder and a stale file; neither may survive the write.
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/old folder")));
    writeFile(package + QStringLiteral("/stale.png"), "stale");
    ASSERT_TRUE(RtfdPackage::write(RichText::plain(QStringLiteral("new")), package));
    EXPECT_EQ(everythingUnder(scratch.path()), (QStringList{"p.rtfd", "p.rtfd/TXT.rtf"}));
    EXPECT_EQ(RtfdPackage::read(package)->plainString(), QStringLiteral("new"));

    // A plain file in the way is replaced too; nothing temporary is left behind.
    const QString file = scratch.filePath(QStringLiteral("f.rtfd"));
    writeFile(file, "not a folder");
    ASSERT_TRUE(RtfdPackage::write(RichText::plain(QStringLiteral("x")), file));
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_EQ(everythingUnder(scratch.path()),
              (QStringList{"f.rtfd", "f.rtfd/TXT.rtf", "p.rtfd", "p.rtfd/TXT.rtf"}));
}

TEST(RtfdPackage, FailureLeavesTheDestinationAlone)
{
    QTemporaryDir scratch;
    const QString missing = scratch.filePath(QStringLiteral("no/such/folder/p.rtfd"));
    // The parent folders do not exist and are not created, so write reports a system failure with
    // a detail message.
    const auto result = RtfdPackage::write(RichText::plain(QStringLiteral("x")), missing);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error().kind, Failure::Kind::system);
    EXPECT_FALSE(result.error().detail.isEmpty());
    // A failed write leaves nothing at all under scratch.
    EXPECT_TRUE(everythingUnder(scratch.path()).isEmpty());
}

TEST(RtfdPackage, ReadingNeverLeavesThePackage)
{
    QTemporaryDir scratch;
    const QString package = scratch.filePath(QStringLiteral("p.rtfd"));
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/sub")));
    writeFile(scratch.filePath(QStringLiteral("outside.png")), "outside");
    writeFile(package + QStringLiteral("/sub/in.png"), "sub");
    ASSERT_TRUE(QFile::link(scratch.filePath(QStringLiteral("outside.png")), package + QStringLiteral("/link.png")));
    // The four pictures point outside the package, into a subfolder, through the link and at a
    // folder.
    writeFile(package + QStringLiteral("/TXT.rtf"),
              "{\\rtf1 {{\\NeXTGraphic ../outside.png \\width20 \\height20}\xac}"
              "{{\\NeXTGraphic sub/in.png \\width20 \\height20}\xac}"
              "{{\\NeXTGraphic link.png \\width20 \\height20}\xac}"
              "{{\\NeXTGraphic sub \\width20 \\height20}\xac}}");
    const std::optional<RichText> read = RtfdPackage::read(package);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->attachmentCount(), 4);
    // All four attachments stay in the text, each without bytes.
    for (const AttachmentRun& run : read->attachmentRuns())
        EXPECT_FALSE(run.attachment->bytes) << run.attachment->fileName.toStdString();

    EXPECT_FALSE(RtfdPackage::read(scratch.filePath(QStringLiteral("none.rtfd"))));
    QFile::remove(package + QStringLiteral("/TXT.rtf"));
    // With TXT.rtf itself a link to a file outside the package, the whole read fails, not just one
    // attachment.
    ASSERT_TRUE(QFile::link(scratch.filePath(QStringLiteral("outside.png")), package + QStringLiteral("/TXT.rtf")));
    EXPECT_FALSE(RtfdPackage::read(package)) << "TXT.rtf through a link";
}

}  // namespace
}  // namespace tz
