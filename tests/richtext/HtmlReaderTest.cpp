/*
 * Exercises HtmlReader::read, which turns HTML bytes into RichText, by checking its plainString,
 * its styles at given positions, its attachment runs and its layout records against hand-written
 * expectations. The cases cover plain text extraction, charset detection, character styles, data
 * images, table grids with spans, borders and padding, and the space between blocks. They then
 * test the limits: the cap on layout records passed as read's second argument, GumboArena's time
 * and memory budgets on pathological nesting, and a size cap on input. Every table-driven case
 * streams its name as the failure message.
 */
#include "RichTextFixtures.h"

#include "richtext/GumboArena.h"
#include "richtext/HtmlReader.h"


#include <gtest/gtest.h>

namespace tz {
namespace {

// The plain text of HTML as a browser would show it: block breaks, collapsed
// white space, invisible and remote parts dropped.
TEST(HtmlReader, PlainStrings)
{
    // Each case pairs a name, used only in failure output, with HTML and the plain text expected.
    // The cases cover block breaks, white-space collapsing and its two exceptions (pre and CSS
    // pre-wrap), list markers set off by tabs, and table cells parted by tabs.
    const struct {
        const char* name;
        QByteArray html;
        // Expected plainString. For example, an ol with start="3" numbers its items 3. and 4.,
        // each written as tab, marker, tab, and each nested list level adds one more leading tab.
        QString text;
    } cases[] = {
        {"paragraphs", "<p>a</p><p>b</p>", QStringLiteral("a\nb")},
        {"no trailing break", "<div>a</div><div>b</div>\n\n", QStringLiteral("a\nb")},
        {"entities", "<p>&amp; &eacute; &#x1F600; &lt;img&gt;</p>", QStringLiteral("& é 😀 <img>")},
        {"invisible parts",
         "<html><head><title>T</title><style>p{}</style><script>x()</script></head><body>a<template>t</template>"
         "<noscript>n</noscript></body></html>",
         QStringLiteral("a")},
        {"br", "a<br>b<br><br>c", QStringLiteral("a\nb\n\nc")},
        {"whitespace collapses", "<p>  a \n\t b  </p>  <p> c</p>", QStringLiteral("a b\nc")},
        {"pre keeps whitespace", "<pre>  a\n  b</pre>", QStringLiteral("  a\n  b")},
        {"css pre-wrap", "<div style=\"white-space: pre-wrap\">a  b\tc</div>", QStringLiteral("a  b\tc")},
        {"inline elements join", "a<b>b</b><i> c</i>", QStringLiteral("ab c")},
        {"tag soup", "<b><i>x</b>y", QStringLiteral("xy")},
        {"list items", "<ul><li>one</li><li>two</li></ul>", QStringLiteral("\t•\tone\n\t•\ttwo")},
        {"numbered from start", "<ol start=\"3\">\n <li> c</li>\n <li><p>d</p></li></ol>after",
         QStringLiteral("\t3.\tc\n\t4.\td\nafter")},
        {"nested list, empty item", "<ul><li>a<ul><li>b</li></ul></li><li></li><li>c</li></ul>",
         QStringLiteral("\t•\ta\n\t\t•\tb\n\t•\t\n\t•\tc")},
        {"table cells", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", QStringLiteral("a\tb\nc")},
        {"hidden", "a<span style=\"display: none\">x</span><span hidden>y</span>b", QStringLiteral("ab")},
        {"remote and file images dropped",
         "a<img src=\"https://example.com/x.png\"><img src=\"file:///etc/passwd\"><img>b", QStringLiteral("ab")},
        {"empty", "", QString()},
        {"fragment of a browser copy",
         "<meta charset='utf-8'><span style=\"color: rgb(0, 0, 0); font-family: Arial;\">Hi</span>",
         QStringLiteral("Hi")},
    };
    // The ASSERT on the optional ends the whole test at the first case that cannot be read. Empty
    // input reads as empty text, not as a failure.
    for (const auto& c : cases) {
        const std::optional<RichText> read = HtmlReader::read(c.html);
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->plainString(), c.text) << c.name;
    }
}

TEST(HtmlReader, Charsets)
{
    // These cases fix an order of precedence. A byte-order mark wins over any meta declaration.
    // Otherwise a meta charset or an http-equiv content type chooses the decoder. Valid UTF-8
    // reads as UTF-8 even under another declared charset or an unknown one. Undeclared bytes that
    // are not valid UTF-8 still read as the expected text. Declared UTF-8 turns invalid bytes into
    // U+FFFD.
    const struct {
        const char* name;
        // Raw bytes rather than QString, so each case controls its exact encoding. The UTF-16 case
        // passes its length, 10, because its bytes contain zeros that would end a C string.
        QByteArray html;
        QString text;
    } cases[] = {
        {"windows-1252 by meta", "<meta charset=\"windows-1252\"><p>caf\xe9 \x80</p>", QStringLiteral("café €")},
        {"http-equiv", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-5\"><p>\xb0</p>",
         QStringLiteral("А")},
        {"invalid UTF-8 without meta", "<p>caf\xe9</p>", QStringLiteral("café")},
        {"utf-8 without meta", "<p>caf\xc3\xa9</p>", QStringLiteral("café")},
        {"utf-8 declared but invalid", "<meta charset=utf-8><p>a\xffz</p>", QStringLiteral("a\uFFFDz")},
        {"utf-8 bom", "\xEF\xBB\xBF<p>\xc3\xa9</p>", QStringLiteral("é")},
        {"utf-16le bom", QByteArray("\xFF\xFE<\0p\0>\0\xe9\0", 10), QStringLiteral("é")},
        {"unknown charset", "<meta charset=\"x-nonsense\"><p>caf\xc3\xa9</p>", QStringLiteral("café")},
        {"valid UTF-8 under another declared charset", "<meta charset=\"shift_jis\"><p>caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac</p>",
         QStringLiteral("café 日本")},
        {"a byte-order mark over the declared charset", "\xEF\xBB\xBF<meta charset=\"windows-1252\"><p>\xc3\xa9</p>",
         QStringLiteral("é")},
    };
    for (const auto& c : cases) {
        const std::optional<RichText> read = HtmlReader::read(c.html);
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->plainString(), c.text) << c.name;
    }
}

TEST(HtmlReader, Styles)
{
    // One paragraph holds every supported way of setting a style, each on its own word, so that
    // each style can be looked up by where its word starts in the plain text.
    const std::optional<RichText> read = HtmlReader::read(
        "<p><b>b1</b> <strong>b2</strong> <span style=\"font-weight:700\">b3</span> <span style=\"font-weight:300\">n</span>"
        " <em>it</em> <u>un</u> <s>st</s> <sup>up</sup> <sub>dn</sub> <a href=\" https://a.example/ \">ln</a>"
        " <font color=\"#ff0000\" size=\"5\" face=\"Georgia, serif\">ft</font>"
        " <span style=\"color:#00f; background-color: rgb(1,2,3); font-size: 20px; font-family: 'Open Sans', sans-serif;"
        " text-decoration: underline line-through\">css</span> <h1>head</h1></p>");
    ASSERT_TRUE(read);
    const QString plain = read->plainString();
    // indexOf finds the first occurrence, so each word must first appear at its own spot. 'n' is
    // found correctly only because none of b1, b2 or b3 contains an n. styleAt may give nullopt; a
    // default TextStyle then makes the expectation fail instead of dereferencing nothing.
    const auto at = [&](const char* word) {
        return read->styleAt(plain.indexOf(QLatin1String(word))).value_or(TextStyle{});
    };
    EXPECT_TRUE(at("b1").bold);
    EXPECT_TRUE(at("b2").bold);
    EXPECT_TRUE(at("b3").bold);
    // Weight 300 reads as not bold, while 700 reads as bold.
    EXPECT_FALSE(at("n").bold);
    EXPECT_TRUE(at("it").italic);
    EXPECT_TRUE(at("un").underline);
    EXPECT_TRUE(at("st").strike);
    // Superscript and subscript show only as the sign of baselineOffset.
    EXPECT_GT(at("up").baselineOffset, 0);
    EXPECT_LT(at("dn").baselineOffset, 0);
    // The href is kept with its surrounding spaces trimmed.
    EXPECT_EQ(at("ln").link, QStringLiteral("https://a.example/"));
    EXPECT_EQ(at("ft").color, TextColor(Rgb{255, 0, 0}));
    // The legacy font size 5 becomes 18 points, and from the face list only the first family is
    // kept.
    EXPECT_EQ(at("ft").pointSize, 18);
    EXPECT_EQ(at("ft").family, QStringLiteral("Georgia"));
    const TextStyle css = at("css");
    // Short hex #00f expands to 0,0,255. 20px becomes 20 points. The quotes around 'Open Sans' are
    // stripped, and the fallback families after it are dropped.
    EXPECT_EQ(css.color, TextColor(Rgb{0, 0, 255}));
    EXPECT_EQ(css.background, (Rgb{1, 2, 3}));
    EXPECT_EQ(css.pointSize, 20);
    EXPECT_EQ(css.family, QStringLiteral("Open Sans"));
    EXPECT_TRUE(css.underline);
    EXPECT_TRUE(css.strike);
    // h1 is bold at 24 points and opens its own line, as the newline before "head" in the final
    // string shows.
    EXPECT_TRUE(at("head").bold);
    EXPECT_EQ(at("head").pointSize, 24);
    EXPECT_EQ(plain, QStringLiteral("b1 b2 b3 n it un st up dn ln ft css\nhead"));
}

// A collapsed space keeps the style of the text it stands in: the space before a
// link is no part of the link, and is not underlined with it.
TEST(HtmlReader, ASpaceKeepsTheStyleOfWhereItStands)
{
    // Every case reads as "A B". The flags give the expected link and underline of the space at
    // position 1; the check at the end counts a linked space as underlined.
    const struct {
        const char* html;
        bool linked;      // the space before "B"
        bool underlined;  // the space before "B"
    } cases[] = {
        {"<p>A <a href=\"https://x.example/\">B</a></p>", false, false},
        {"<p><u>A</u> <u>B</u></p>", false, false},
        {"<p><u>A B</u></p>", false, true},
        {"<p><a href=\"https://x.example/\">A B</a></p>", true, true},
        {"<p><u>A </u>B</p>", false, true},
    };
    for (const auto& c : cases) {
        const std::optional<RichText> read = HtmlReader::read(c.html);
        ASSERT_TRUE(read) << c.html;
        const QString plain = read->plainString();
        ASSERT_EQ(plain, QStringLiteral("A B")) << c.html;
        const TextStyle space = read->styleAt(1).value_or(TextStyle{});
        EXPECT_EQ(!space.link.isEmpty(), c.linked) << c.html;
        EXPECT_EQ(space.underline || !space.link.isEmpty(), c.underlined) << c.html;
    }
}

TEST(HtmlReader, DataImagesBecomeAttachments)
{
    const QByteArray png = testing::pngBytes();
    // Three data URIs: a base64 PNG with width and height attributes, a base64 JPEG whose scheme
    // is upper-cased and padded with spaces inside single quotes, and a percent-encoded plain-text
    // body.
    const std::optional<RichText> read = HtmlReader::read(
        "<p>a<img src=\"data:image/png;base64," + png.toBase64() + "\" width=\"30\" height=\"20\">b"
        "<img src=' DATA:image/jpeg;base64,/9j/' >c<img src=\"data:text/plain,hello%20you\"></p>");
    ASSERT_TRUE(read);
    // Each image stands in the text as U+FFFC, the object replacement character.
    EXPECT_EQ(read->plainString(), QStringLiteral("a\uFFFCb\uFFFCc\uFFFC"));
    // Runs alternate between text and attachment (a, image, b, image, c, image), so the
    // attachments sit at indexes 1, 3 and 5.
    const auto runs = read->attachmentRuns();
    ASSERT_EQ(runs.size(), 6u);
    // The file name is "image." plus the extension of the type in the URI, and bounds come from
    // the width and height attributes.
    EXPECT_EQ(runs[1].attachment->fileName, QStringLiteral("image.png"));
    EXPECT_EQ(runs[1].attachment->bytes, png);
    EXPECT_EQ(runs[1].attachment->bounds, QSizeF(30, 20));
    EXPECT_EQ(runs[3].attachment->fileName, QStringLiteral("image.jpeg"));
    // A JPEG payload is kept as its decoded bytes however short it is.
    EXPECT_EQ(runs[3].attachment->bytes, QByteArray("\xff\xd8\xff"));
    // A non-image data URI still becomes an attachment, and its %20 escape is decoded to a space.
    EXPECT_EQ(runs[5].attachment->fileName, QStringLiteral("image.txt"));
    EXPECT_EQ(runs[5].attachment->bytes, QByteArray("hello you"));
}

// A cell as a test writes it: its text, where it sits and what it spans.
struct Cell {
    // rowSpan and columnSpan default to 1, so most expectations give only the text, row and
    // column.
    QString text;
    int row, column, rowSpan = 1, columnSpan = 1;
};

// Tables keep their grid beside the text, which reads row by row with cells
// parted by tabs: each cell's text, with blocks inside a cell part of it and no
// line break of their own between the cells.
TEST(HtmlReader, TablesKeepTheirGrid)
{
    const struct {
        const char* name;
        QByteArray html;
        QString text;
        // The grid size after spans are placed.
        int rows, columns;
        // Cells are expected in the order read lists them, row by row. In "spans", a covers rows 0
        // and 1, so c lands in column 1 of row 1 and its text line holds only "c", while d covers
        // both columns of row 2. A rowspan of 9 in a one-row table is cut to 1.
        std::vector<Cell> cells;
    } cases[] = {
        {"rows and columns", "<p>x</p><table><tr><th>h1</th><th>h2</th></tr><tr><td>a</td><td>b</td></tr></table>",
         QStringLiteral("x\nh1\th2\na\tb"), 2, 2, {{"h1", 0, 0}, {"h2", 0, 1}, {"a", 1, 0}, {"b", 1, 1}}},
        {"spans", "<table><tr><td rowspan=2>a</td><td>b</td></tr><tr><td>c</td></tr><tr><td colspan=\"2\">d</td></tr></table>",
         QStringLiteral("a\tb\nc\nd"), 3, 2, {{"a", 0, 0, 2, 1}, {"b", 0, 1}, {"c", 1, 1}, {"d", 2, 0, 1, 2}}},
        {"a row span past the last row stops there", "<table><tr><td rowspan=9>a</td><td>b</td></tr></table>",
         QStringLiteral("a\tb"), 1, 2, {{"a", 0, 0}, {"b", 0, 1}}},
        {"paragraphs in cells", "<table><tr><td><p>a</p></td><td><p>b</p><p>c</p></td></tr><tr><td><p>d</p></td></tr></table>",
         QStringLiteral("a\tb\nc\nd"), 2, 2, {{"a", 0, 0}, {"b\nc", 0, 1}, {"d", 1, 0}}},
        {"empty cells", "<table><tr><td></td><td>b</td></tr><tr><td>c</td><td> </td></tr></table>",
         QStringLiteral("\tb\nc\t"), 2, 2, {{"", 0, 0}, {"b", 0, 1}, {"c", 1, 0}, {"", 1, 1}}},
    };
    for (const auto& c : cases) {
        const std::optional<RichText> read = HtmlReader::read(c.html);
        ASSERT_TRUE(read) << c.name;
        const QString plain = read->plainString();
        EXPECT_EQ(plain, c.text) << c.name;
        // Each case holds exactly one table, and layout().tables lists the grids kept beside the
        // text.
        ASSERT_EQ(read->layout().tables.size(), 1u) << c.name;
        const TextTable& table = read->layout().tables.front();
        EXPECT_EQ(table.rows, c.rows) << c.name;
        EXPECT_EQ(table.columns, c.columns) << c.name;
        ASSERT_EQ(table.cells.size(), c.cells.size()) << c.name;
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            const TableCell& cell = table.cells[i];
            // A cell finds its text by start and length in plainString. A cell with two paragraphs
            // keeps its inner newline ("b\nc"), and a cell holding only white space has length
            // zero.
            EXPECT_EQ(plain.mid(cell.start, cell.length), c.cells[i].text) << c.name << ", cell " << i;
            EXPECT_EQ(cell.row, c.cells[i].row) << c.name << ", cell " << i;
            EXPECT_EQ(cell.column, c.cells[i].column) << c.name << ", cell " << i;
            EXPECT_EQ(cell.rowSpan, c.cells[i].rowSpan) << c.name << ", cell " << i;
            EXPECT_EQ(cell.columnSpan, c.cells[i].columnSpan) << c.name << ", cell " << i;
        }
    }
}

// A table in a cell keeps its own grid, inside the text of the cell that holds it.
TEST(HtmlReader, ATableInACellKeepsItsGrid)
{
    const std::optional<RichText> read = HtmlReader::read(
        "<table><tr><td>x</td><td><table><tr><td>i</td><td>j</td></tr><tr><td>k</td></tr></table></td></tr></table>");
    ASSERT_TRUE(read);
    const QString plain = read->plainString();
    // The inner table's own text, "i\tj\nk", becomes the text of the outer table's second cell.
    EXPECT_EQ(plain, QStringLiteral("x\ti\tj\nk"));
    const std::vector<TextTable>& tables = read->layout().tables;
    // The outer table is listed first. The inner table's start and end in the text match those of
    // the cell that holds it.
    ASSERT_EQ(tables.size(), 2u);
    ASSERT_EQ(tables[0].cells.size(), 2u);
    EXPECT_EQ(plain.mid(tables[0].cells[1].start, tables[0].cells[1].length), QStringLiteral("i\tj\nk"));
    EXPECT_EQ(tables[1].start(), tables[0].cells[1].start);
    EXPECT_EQ(tables[1].end(), tables[0].cells[1].end());
    EXPECT_EQ(tables[1].rows, 2);
}

// Borders, padding and spacing as the table's attributes and the inline styles give them.
TEST(HtmlReader, TablesKeepTheirBordersAndPadding)
{
    // Legacy attributes: border="2" sets the table's border width, and cellpadding and cellspacing
    // are taken as given.
    const std::optional<RichText> ruled =
        HtmlReader::read("<table border=\"2\" cellpadding=\"5\" cellspacing=\"0\"><tr><td>a</td></tr></table>");
    ASSERT_TRUE(ruled);
    const TextTable& attributes = ruled->layout().tables.at(0);
    EXPECT_EQ(attributes.border, 2);
    EXPECT_EQ(attributes.cellPadding, 5);
    EXPECT_EQ(attributes.cellSpacing, 0);
    EXPECT_EQ(attributes.cells.at(0).border, (BoxEdges{1, 1, 1, 1})) << "a border attribute rules the cells";

    // CSS cases. border-collapse implies zero cell spacing. "thin" reads as a width of 1. A color
    // given as rgb() sets the cell's border color. Shorthands expand side by side.
    const std::optional<RichText> styled = HtmlReader::read(
        "<table style=\"border-collapse: collapse; border: 1px solid red\"><tr>"
        "<td style=\"border: thin solid rgb(0, 0, 255); padding: 4px 8px\">a</td>"
        "<td style=\"border-bottom: 2px dashed; border-left: 3px none\">b</td>"
        "<td style=\"border: 1px; border-width: 0 2px\">c</td>"
        "<td style=\"border-style: solid; border-width: 1px 2px 3px 4px\">d</td></tr></table>");
    ASSERT_TRUE(styled);
    const TextTable& css = styled->layout().tables.at(0);
    EXPECT_TRUE(css.collapseBorders);
    EXPECT_EQ(css.cellSpacing, 0);
    EXPECT_EQ(css.border, 1);
    EXPECT_EQ(css.borderColor, (Rgb{255, 0, 0}));
    ASSERT_EQ(css.cells.size(), 4u);
    // BoxEdges run top, right, bottom, left, as CSS shorthands do, so "padding: 4px 8px" gives {4,
    // 8, 4, 8}.
    EXPECT_EQ(css.cells[0].border, (BoxEdges{1, 1, 1, 1}));
    EXPECT_EQ(css.cells[0].borderColor, (Rgb{0, 0, 255}));
    EXPECT_EQ(css.cells[0].padding, (BoxEdges{4, 8, 4, 8}));
    EXPECT_EQ(css.cells[1].border, (BoxEdges{0, 0, 2, 0})) << "a side whose style is none draws nothing";
    EXPECT_EQ(css.cells[2].border, (BoxEdges{})) << "a width without a style draws nothing";
    EXPECT_EQ(css.cells[3].border, (BoxEdges{1, 2, 3, 4}));
}

// The space between blocks, as browsers give it by default or the inline
// style sets it, stands above the paragraph after it; line breaks, lists'
// items and blocks without margins add none.
TEST(HtmlReader, BlocksKeepTheSpaceBetweenThem)
{
    // Each record holds the space above a paragraph: the larger of the previous block's bottom
    // margin and this block's top margin. For example, h1's 0.67em margin at 24 points, 16.08,
    // beats p's 12. "2em" gives 24, so 1em is 12 in p.
    const struct {
        const char* name;
        QByteArray html;
        std::vector<std::pair<QString, double>> spaces;  // the paragraph's start, the space above it
    } cases[] = {
        {"paragraphs", "<p>a</p><p>b</p>", {{"b", 12}}},
        {"the larger of two margins", "<h1>a</h1><p>b</p>", {{"b", 0.67 * 24}}},
        {"no space before the first block", "<p>a</p>", {}},
        {"line breaks and divisions", "<div>a<br>b</div><div>c</div>", {}},
        {"inline margins", "<p style=\"margin: 0\">a</p><p style=\"margin-top: 2em; margin-bottom: 0\">b</p><p>c</p>",
         {{"b", 24}, {"c", 12}}},
        {"a list", "<p>a</p><ul><li>b</li><li>c<ul><li>d</li></ul></li></ul><p>e</p>", {{"\t•\tb", 12}, {"e", 12}}},
        {"around a table", "<p>a</p><table><tr><td><p>b</p><p>c</p></td></tr><tr><td><p>d</p></td></tr></table><p>e</p>",
         {{"b", 12}, {"c", 12}, {"e", 12}}},
    };
    for (const auto& c : cases) {
        const std::optional<RichText> read = HtmlReader::read(c.html);
        ASSERT_TRUE(read) << c.name;
        const QString plain = read->plainString();
        std::vector<std::pair<QString, double>> spaces;
        // Each spacing is keyed by the first line of text from its position, so a case names a
        // paragraph by its opening text. A list's first item therefore reads as "\t•\tb".
        for (const ParagraphSpacing& spacing : read->layout().spacings)
            spaces.emplace_back(plain.mid(spacing.position).section(u'\n', 0, 0), spacing.before);
        ASSERT_EQ(spaces.size(), c.spaces.size()) << c.name << ": " << plain.toStdString();
        for (std::size_t i = 0; i < spaces.size(); ++i) {
            EXPECT_EQ(spaces[i].first, c.spaces[i].first) << c.name;
            EXPECT_DOUBLE_EQ(spaces[i].second, c.spaces[i].second) << c.name;
        }
    }
}

// The layout keeps a bounded number of records: a table past them reads as
// text, whole, and never as a grid with cells left out; so does what follows.
TEST(HtmlReader, ATablePastTheLayoutsRoomReadsAsText)
{
    // A second table of 8 cells over 2 rows, with a cell left unclosed. With 6 layout records
    // there is room for the first table but not this one, so it and the paragraphs after it read
    // only as text, and no spacing records are kept.
    const QByteArray html = "<table><tr><td>first</td></tr></table><table><tr><td>a<td>b<td>c<td>d<tr><td>e<td>f"
                            "<td>g<td>h</table><p>x</p><p>y</p>";
    const std::optional<RichText> read = HtmlReader::read(html, 6);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->plainString(), QStringLiteral("first\na\tb\tc\td\ne\tf\tg\th\nx\ny"));
    ASSERT_EQ(read->layout().tables.size(), 1u) << "only the table that fits keeps its grid";
    EXPECT_EQ(read->layout().tables.front().cells.size(), 1u);
    EXPECT_TRUE(read->layout().spacings.empty());
    // With 16 records both grids and both spacings are kept. The text is the same either way: the
    // cap changes only the layout.
    const std::optional<RichText> roomy = HtmlReader::read(html, 16);
    ASSERT_TRUE(roomy);
    EXPECT_EQ(roomy->plainString(), read->plainString());
    EXPECT_EQ(roomy->layout().tables.size(), 2u);
    EXPECT_EQ(roomy->layout().spacings.size(), 2u);
}

// Gumbo's tree building is quadratic on these: deep nesting, and formatting
// elements reopened in every paragraph.
QByteArray deepNesting()
{
    // 200,000 unclosed divs, with a single x at the deepest level as the only text.
    QByteArray divs;
    for (int i = 0; i < 200'000; ++i)
        divs += "<div>";
    return divs + "x";
}

QByteArray formattingSoup()
{
    // 2000 open b elements. Their attribute values all differ, so the parser does not treat them
    // as duplicates of one another, and then 20,000 paragraphs follow.
    QByteArray soup;
    for (int i = 0; i < 2000; ++i)
        soup += "<b a=" + QByteArray::number(i) + ">";
    for (int i = 0; i < 20'000; ++i)
        soup += "<p>x</p>";
    return soup;
}

TEST(HtmlReader, HostileNestingIsCutShortByTheBudget)
{
    for (const QByteArray& html : {deepNesting(), formattingSoup()}) {
        // Budgets far below what these cost: the parse gives up instead of running on.
        GumboArena shortOfTime(256u << 20, std::chrono::milliseconds(1));
        EXPECT_EQ(shortOfTime.parse(html), nullptr);
        GumboArena shortOfMemory(1u << 20, std::chrono::hours(1));
        EXPECT_EQ(shortOfMemory.parse(html), nullptr);
        // The reader's own budget: a result or none, never a crash.
        if (const std::optional<RichText> read = HtmlReader::read(html)) {
            EXPECT_TRUE(read->plainString().startsWith(u'x'));
        }
    }
}

TEST(HtmlReader, TooLargeInputIsRefused)
{
    // Input one byte past 64 MiB is refused with nullopt.
    EXPECT_FALSE(HtmlReader::read(QByteArray((64 << 20) + 1, 'a')));
}

}  // namespace
}  // namespace tz
