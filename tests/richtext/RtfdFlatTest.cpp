/*
 * Tests for the flat RTFD codec at two levels: decode and encode between bytes and a FileWrapper
 * tree, and read and write between bytes and RichText. Small helpers build nodes by hand so that
 * cases can be shaped byte by byte, and fixtures supply a published dump, a hand-made golden
 * document and a padded blob. Cases check that trees and names survive, that folder and lone-file
 * attachments resolve, and that malformed, truncated or too deeply nested input gives no result.
 */
#include "RichTextFixtures.h"

#include "richtext/FlatRtfd.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace tz {
namespace {

using testing::fixture;
using testing::u32;

// A file node is kind 1, the content length, then the content bytes.
QByteArray fileNode(const QByteArray& contents) { return u32(1) + u32(quint32(contents.size())) + contents; }

// A directory node is kind 3 and the entry count, then every name length with its name, then every
// entry size, then every entry node, all in one order so that sizes line up with names.
QByteArray directoryNode(const std::vector<std::pair<QByteArray, QByteArray>>& entries)
{
    QByteArray out = u32(3) + u32(quint32(entries.size()));
    for (const auto& entry : entries)
        out += u32(quint32(entry.first.size())) + entry.first;
    for (const auto& entry : entries)
        out += u32(quint32(entry.second.size()));
    for (const auto& entry : entries)
        out += entry.second;
    return out;
}

// A document is the "rtfd" magic, a zero field, then the root node.
QByteArray flat(const QByteArray& root) { return "rtfd" + u32(0) + root; }

// A 100-byte flat RTFD of an empty folder, built byte by byte from the format's
// published layout (not by our encoder): only preferred-name entries.
TEST(FlatRtfd, DecodesThePublishedDump)
{
    const QByteArray dump = fixture("empty-folder.flatrtfd");
    ASSERT_EQ(dump.size(), 100);
    // Decode turns the preferred-name entries into the root's preferredName, not into children.
    const std::optional<FileWrapper> root = FlatRtfd::decode(dump);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->isDirectory());
    EXPECT_EQ(root->preferredName, QStringLiteral("Test1"));
    EXPECT_TRUE(root->children.empty());
    EXPECT_FALSE(FlatRtfd::read(dump)) << "no TXT.rtf";
}

// (b) a golden document assembled by hand, "." first.
TEST(FlatRtfd, ReadsAHandMadeDocument)
{
    const QByteArray golden = fixture("text-and-image.flatrtfd");
    const std::optional<FileWrapper> root = FlatRtfd::decode(golden);
    ASSERT_TRUE(root);
    // The "." entry placed first in the golden document is not among the two children decode
    // returns.
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0].name, QStringLiteral("TXT.rtf"));
    EXPECT_EQ(root->children[1].name, QStringLiteral("image.png"));
    EXPECT_EQ(root->children[1].contents, fixture("red-3x2.png"));

    const std::optional<RichText> text = FlatRtfd::read(golden);
    ASSERT_TRUE(text);
    // The picture appears in plain text as U+FFFC between two text runs, so three runs come back
    // with the picture at index 1.
    EXPECT_EQ(text->plainString(), QStringLiteral("Hi \uFFFC there"));
    const std::vector<AttachmentRun> runs = text->attachmentRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].attachment->fileName, QStringLiteral("image.png"));
    EXPECT_EQ(runs[1].attachment->bytes, fixture("red-3x2.png"));
    EXPECT_EQ(runs[1].attachment->bounds, QSizeF(30, 20));
    EXPECT_EQ(text->styleAt(0)->family, QStringLiteral("Helvetica"));
}

// (c) the padded blob form.
TEST(FlatRtfd, ReadsAPaddedBlob)
{
    const std::optional<RichText> text = FlatRtfd::read(fixture("padded-blob.flatrtfd"));
    ASSERT_TRUE(text);
    ASSERT_EQ(text->attachmentCount(), 1);
    // With one attachment, index 1 holds it, so runs[0] is not the picture.
    EXPECT_EQ(text->attachmentRuns()[1].attachment->bytes, fixture("red-3x2.png"));
}

// (d) encode, then decode, keeps names, empty files and every byte value.
TEST(FlatRtfd, EncodeDecodeKeepsTheTree)
{
    FileWrapper root;
    const auto file = [](const QString& name, const QByteArray& contents) {
        FileWrapper f;
        f.kind = FileWrapper::Kind::RegularFile;
        f.name = name;
        f.contents = contents;
        return f;
    };
    root.children.push_back(file(QStringLiteral("TXT.rtf"), "{\\rtf1 x}"));
    root.children.push_back(file(QStringLiteral("empty"), QByteArray()));
    root.children.push_back(file(QStringLiteral("bytes 00 ff ü.bin"), QByteArray("\x00\xff\x00", 3)));
    FileWrapper sub;
    sub.name = QStringLiteral("folder");
    sub.children.push_back(file(QStringLiteral("inner"), "1"));
    root.children.push_back(sub);

    const QByteArray encoded = FlatRtfd::encode(root);
    EXPECT_EQ(FlatRtfd::encode(root), encoded);
    const std::optional<FileWrapper> decoded = FlatRtfd::decode(encoded);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->children.size(), 4u);
    // The first three children return in insertion order, with a spaced non-ASCII name, an empty
    // file, and bytes 00 and ff unchanged.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(decoded->children[i].name, root.children[i].name);
        EXPECT_EQ(decoded->children[i].contents, root.children[i].contents);
        EXPECT_FALSE(decoded->children[i].isDirectory());
    }
    EXPECT_TRUE(decoded->children[3].isDirectory());
    ASSERT_NE(decoded->children[3].child(QStringLiteral("inner")), nullptr);
    EXPECT_EQ(decoded->children[3].child(QStringLiteral("inner"))->contents, QByteArray("1"));
}

// A name is text like any other: a leading U+FEFF is part of it, not a marker.
TEST(FlatRtfd, NameStartingWithAByteOrderMarkKeepsItsPicture)
{
    const QString name = QChar(0xFEFF) + QStringLiteral("mark.png");
    RichText text;
    text.appendAttachment(testing::picture(name, testing::pngBytes()));
    const std::optional<QByteArray> written = FlatRtfd::write(text);
    ASSERT_TRUE(written);
    const std::optional<RichText> read = FlatRtfd::read(*written);
    ASSERT_TRUE(read);
    const auto runs = read->attachmentRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].attachment->fileName, name);
    EXPECT_EQ(runs[0].attachment->bytes, testing::pngBytes());
}

TEST(FlatRtfd, LoneFileAndNestedDirectoryAttachments)
{
    // "dir" names a folder with a child; "lone" names a folder whose only entry is "..", which
    // makes it a lone file holding "LONE".
    const QByteArray txt = "{\\rtf1 {{\\NeXTGraphic dir \\width20 \\height20}\xac}{{\\NeXTGraphic lone \\width20 \\height20}\xac}}";
    const QByteArray doc = flat(directoryNode({{"TXT.rtf", fileNode(txt)},
                                               {"dir", directoryNode({{"x", fileNode("1")}})},
                                               {"lone", directoryNode({{"..", fileNode("LONE")}})}}));
    const std::optional<RichText> text = FlatRtfd::read(doc);
    ASSERT_TRUE(text);
    const auto runs = text->attachmentRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FALSE(runs[0].attachment->bytes) << "a folder has no bytes";
    EXPECT_EQ(runs[1].attachment->bytes, QByteArray("LONE"));
}

// (e) malformed documents give no result, cleanly.
TEST(FlatRtfd, MalformedDocumentsFail)
{
    const QByteArray golden = fixture("text-and-image.flatrtfd");
    const QByteArray txt = fileNode("{\\rtf1 x}");
    // One hundred directory levels around a file, deep enough that decode must refuse it.
    QByteArray nested = fileNode("x");
    for (int i = 0; i < 100; ++i)
        nested = directoryNode({{"d", nested}});
    // Sizes that add up, but the first entry's is one past its node.
    const QByteArray other = fileNode("ab");
    // The two sizes total the real node bytes, but TXT.rtf claims txt.size() + 1 and "x" claims
    // other.size() - 1, so the boundary falls one byte into the second node.
    const QByteArray mismatched = u32(3) + u32(2) + u32(7) + "TXT.rtf" + u32(1) + "x" + u32(quint32(txt.size() + 1))
                                  + u32(quint32(other.size() - 1)) + txt + other;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"magic only", "rtfd"},
        {"wrong magic", "rtfe" + golden.mid(4)},
        {"count 0xFFFFFFFF", flat(u32(3) + u32(0xFFFFFFFF))},
        {"name past the end", flat(u32(3) + u32(1) + u32(1000) + "TXT")},
        {"entry size past the end", flat(u32(3) + u32(1) + u32(7) + "TXT.rtf" + u32(1000) + txt)},
        {"entry size not the node's", flat(mismatched)},
        {"node kind 2", flat(directoryNode({{"TXT.rtf", u32(2) + u32(0)}}))},
        {"file length past its entry", flat(directoryNode({{"TXT.rtf", u32(1) + u32(99) + "x"}}))},
        {"padding past the end", flat(directoryNode({{"TXT.rtf", u32(1) + u32(0x80000000) + u32(1) + u32(0xFFFFFFF0)}}))},
        {"100 nested directories", flat(directoryNode({{"TXT.rtf", txt}, {"deep", nested}}))},
        {"invalid UTF-8 name", flat(directoryNode({{"TXT.rtf", txt}, {"\xff\xfe", fileNode("x")}}))},
        {"lone file holding a folder", flat(directoryNode({{"..", directoryNode({})}}))},
        {"TXT.rtf is a folder", flat(directoryNode({{"TXT.rtf", directoryNode({})}}))},
        {"TXT.rtf is not RTF", flat(directoryNode({{"TXT.rtf", fileNode("hello")}}))},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(FlatRtfd::read(c.bytes)) << c.name;
    // decode alone already has to fail on the depth, before any RichText is built.
    EXPECT_FALSE(FlatRtfd::decode(flat(directoryNode({{"TXT.rtf", txt}, {"deep", nested}})))) << "depth";
}

TEST(FlatRtfd, TruncationAtEveryOffsetFailsCleanly)
{
    const QByteArray golden = fixture("text-and-image.flatrtfd");
    QElapsedTimer timer;
    timer.start();
    // Every prefix shorter than the golden document must fail, and the whole loop must finish
    // within two seconds.
    for (qsizetype length = 0; length < golden.size(); ++length)
        EXPECT_FALSE(FlatRtfd::decode(golden.first(length))) << length;
    EXPECT_TRUE(FlatRtfd::decode(golden));
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(FlatRtfd, WrittenLayout)
{
    RichText text = RichText::plain(QStringLiteral("a"));
    text.appendAttachment(testing::picture(QStringLiteral("image.png"), fixture("red-3x2.png"), QSizeF(3, 2)));
    const QByteArray written = *FlatRtfd::write(text);
    // After the magic and zero field, the root is kind 3 with three entries: TXT.rtf, image.png
    // and the "." listing entry.
    EXPECT_TRUE(written.startsWith("rtfd" + u32(0) + u32(3) + u32(3)));
    const std::optional<FileWrapper> root = FlatRtfd::decode(written);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0].name, QStringLiteral("TXT.rtf"));
    EXPECT_EQ(root->children[1].name, QStringLiteral("image.png"));
    // The 3 by 2 bounds are written as \width60 and \height40, twenty units per bound unit, and
    // the attachment byte as the escape \'ac.
    EXPECT_TRUE(root->children[0].contents.contains("{{\\NeXTGraphic image.png \\width60 \\height40}\\'ac}"));
    // The listing entry is a name length of 1 followed by "."; decode leaves it out of children.
    EXPECT_TRUE(written.contains(u32(1) + ".")) << "the listing entry";
}

}  // namespace
}  // namespace tz
