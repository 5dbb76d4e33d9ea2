/*
 * Tests the RichText model: a list of styled text runs and attachments. plainString() shows each
 * attachment as one U+FFFC and length() counts UTF-16 units. Appending merges runs of equal style
 * and shifts appended layout positions. styleAt() maps an index to the style of the run there, and
 * attachmentRuns() splits the text at each attachment with its location and length.
 */
#include "RichTextFixtures.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

using testing::picture;
using testing::styled;

TEST(RichText, PlainStringHasOneObjectReplacementPerAttachment)
{
    RichText text = RichText::plain(QStringLiteral("a"));
    text.appendAttachment(picture(QStringLiteral("image.png"), QByteArray("x")));
    text.appendText(QStringLiteral("b"), {});
    text.appendAttachment(picture(QStringLiteral("image 1.png"), std::nullopt));
    // "a", attachment, "b", attachment gives four units. An attachment with no bytes still counts.
    EXPECT_EQ(text.plainString(), QStringLiteral("a\uFFFCb\uFFFC"));
    EXPECT_EQ(text.length(), 4);
    EXPECT_EQ(text.attachmentCount(), 2);
}

TEST(RichText, LengthCountsUtf16Units)
{
    const RichText text = RichText::plain(QStringLiteral("é😀"));
    // é is one UTF-16 unit and the emoji is a surrogate pair of two, so the length is 3.
    EXPECT_EQ(text.length(), 3);
    EXPECT_EQ(text.plainString().size(), 3);
}

TEST(RichText, TextCannotForgeAnAttachment)
{
    const RichText text = RichText::plain(QStringLiteral("a\uFFFCb"));
    // A U+FFFC in plain text is removed, so attachments can only come from appendAttachment.
    EXPECT_EQ(text.plainString(), QStringLiteral("ab"));
    EXPECT_EQ(text.attachmentCount(), 0);
    // A text that held only the marker ends up empty.
    EXPECT_TRUE(RichText::plain(QStringLiteral("\uFFFC")).isEmpty());
}

TEST(RichText, EqualStylesMergeSoEqualTextsAreEqual)
{
    RichText pieces;
    pieces.appendText(QStringLiteral("ab"), styled(13));
    pieces.appendText(QStringLiteral("cd"), styled(13));
    // Empty text adds nothing, even with a different style, so it cannot split or restyle the
    // previous run.
    pieces.appendText(QString(), styled(20));
    EXPECT_EQ(pieces, RichText::plain(QStringLiteral("abcd"), styled(13)));
    // The two "ab"/"cd" runs with equal styles merge into a single element.
    EXPECT_EQ(pieces.elements().size(), 1u);

    RichText other;
    other.appendText(QStringLiteral("ab"), styled(13));
    other.appendText(QStringLiteral("cd"), styled(13, true));
    // A style differing only in boldness keeps the runs apart, so the texts are not equal.
    EXPECT_EQ(other.elements().size(), 2u);
    EXPECT_FALSE(other == pieces);
}

TEST(RichText, AppendKeepsStylesAndAttachments)
{
    RichText first = RichText::plain(QStringLiteral("x"), styled(13, true));
    RichText second = RichText::picture(picture(QStringLiteral("a.png"), QByteArray("1")));
    second.appendText(QStringLiteral("y"), styled(13, true));
    first.append(second);
    first.append(RichText::plain(QStringLiteral("z"), styled(13, true)));
    EXPECT_EQ(first.plainString(), QStringLiteral("x\uFFFCyz"));
    // The three elements are "x", the attachment and "yz". The "y" from second and the appended
    // "z" share a style and merge, while the attachment keeps "x" separate.
    EXPECT_EQ(first.elements().size(), 3u);
    EXPECT_EQ(first.length(), 4);
}

// Appended text brings its layout along, counted from where it lands.
TEST(RichText, AppendKeepsTheLayoutInPlace)
{
    TextTable table;
    // In "a\tb\nc", cell 0 is the 'a' at 0 and cell 1 is the 'b' at 2.
    table.cells = {TableCell{.start = 0, .length = 1, .row = 0, .column = 0},
                   TableCell{.start = 2, .length = 1, .row = 0, .column = 1}};
    table.rows = 1;
    table.columns = 2;
    RichText second = RichText::plain(QStringLiteral("a\tb\nc"));
    // The paragraph spacing sits at position 4, the start of "c".
    second.setLayout(TextLayout{{ParagraphSpacing{4, 12}}, {table}});
    RichText joined = RichText::plain(QStringLiteral("xyz\n"));
    joined.append(second);
    EXPECT_EQ(joined.plainString(), QStringLiteral("xyz\na\tb\nc"));
    ASSERT_EQ(joined.layout().spacings.size(), 1u);
    // Positions shift by 4, the length of "xyz\n", so 4 becomes 8.
    EXPECT_EQ(joined.layout().spacings[0].position, 8);
    ASSERT_EQ(joined.layout().tables.size(), 1u);
    // Cell starts shift the same way: 0 to 4 and 2 to 6.
    EXPECT_EQ(joined.layout().tables[0].cells[0].start, 4);
    EXPECT_EQ(joined.layout().tables[0].cells[1].start, 6);
    EXPECT_FALSE(joined == RichText::plain(QStringLiteral("xyz\na\tb\nc"))) << "the layout is part of the text";
}

TEST(RichText, StyleAtIndex)
{
    RichText text = RichText::plain(QStringLiteral("Bold"), styled(13, true));
    text.appendAttachment(picture(QStringLiteral("a.png"), QByteArray("1")));
    text.appendText(QStringLiteral(" B"), styled(13));
    ASSERT_TRUE(text.styleAt(0));
    EXPECT_TRUE(text.styleAt(0)->bold);
    EXPECT_TRUE(text.styleAt(3)->bold);
    // "Bold" covers 0 to 3 and the attachment is at 4. " B" covers 5 and 6, so 7 is one past the
    // end.
    EXPECT_FALSE(text.styleAt(4).has_value());  // the attachment
    EXPECT_FALSE(text.styleAt(5)->bold);
    EXPECT_FALSE(text.styleAt(7).has_value());
    EXPECT_FALSE(text.styleAt(-1).has_value());
}

TEST(RichText, AttachmentRunsSplitTextBetweenAttachments)
{
    RichText text;
    text.appendAttachment(picture(QStringLiteral("a.png"), QByteArray("1")));
    text.appendText(QStringLiteral("one "), styled(12));
    text.appendText(QStringLiteral("two"), styled(12, true));
    text.appendAttachment(picture(QStringLiteral("b.png"), QByteArray("2")));
    text.appendAttachment(picture(QStringLiteral("c.png"), QByteArray("3")));
    text.appendText(QStringLiteral("end"), styled(12));

    const std::vector<AttachmentRun> runs = text.attachmentRuns();
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].attachment->fileName, QStringLiteral("a.png"));
    // Locations count U+FFFC units: a.png at 0, "one two" from 1 for 7 units, b.png at 8, c.png at
    // 9 and "end" at 10.
    EXPECT_EQ(runs[0].location, 0);
    EXPECT_FALSE(runs[1].attachment);
    EXPECT_EQ(runs[1].text.plainString(), QStringLiteral("one two"));
    // The two differently styled runs stay separate inside the run's own RichText.
    EXPECT_EQ(runs[1].text.elements().size(), 2u);  // both styles kept
    EXPECT_EQ(runs[1].location, 1);
    EXPECT_EQ(runs[1].length, 7);
    EXPECT_EQ(runs[2].attachment->fileName, QStringLiteral("b.png"));
    EXPECT_EQ(runs[3].attachment->fileName, QStringLiteral("c.png"));
    EXPECT_EQ(runs[4].text.plainString(), QStringLiteral("end"));
    EXPECT_EQ(runs[4].location, 10);
}

TEST(RichText, EmptyTextHasNoRuns)
{
    // An empty text has no runs, an empty plain string and zero length.
    EXPECT_TRUE(RichText().attachmentRuns().empty());
    EXPECT_EQ(RichText().plainString(), QString());
    EXPECT_EQ(RichText().length(), 0);
}

}  // namespace
}  // namespace tz
