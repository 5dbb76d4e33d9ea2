#include "interface/InterfaceFont.h"
#include "interface/PreviewText.h"
#include "richtext/RichTextFormat.h"
#include "shell/QuickLookText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QClipboard>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextTable>

#include <optional>

namespace tz {
namespace {

// Turns the event loop until the view holds the whole text, for at most 60 s (a loaded machine is slow).
bool waitForComplete(const QuickLookText& view)
{
    QElapsedTimer timer;
    timer.start();
    while (!view.isComplete() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return view.isComplete();
}

TEST(QuickLookTextTest, LongParagraphsGoInAsShortBlocksAndReadBackWhole)
{
    const struct {
        const char* name;
        QString text;
        QString shown;  // as plain text; empty: the text itself
    } cases[] = {
        {"one line of words", QStringLiteral("word ").repeated(60000), {}},
        {"one line without a space", QStringLiteral("abcdefghij").repeated(30000), {}},
        {"NUL characters", QString(200000, QChar(0)), {}},
        {"surrogate pairs", QStringLiteral("\U0001F600").repeated(3001), {}},
        {"lines with every break", QStringLiteral("a\r\nb\rc\nd") + QChar::ParagraphSeparator + QStringLiteral("e"),
         QStringLiteral("a\nb\nc\nd\ne")},
        {"a short text", QStringLiteral("hello"), {}},
    };
    for (const auto& c : cases) {
        QuickLookText view(RichText::plain(c.text), {}, QuickLookText::style(Palette{}));
        view.resize(600, 400);
        EXPECT_FALSE(view.document()->isEmpty()) << c.name << ": the start shows at once";
        ASSERT_TRUE(waitForComplete(view)) << c.name;
        EXPECT_EQ(view.plainText(), c.shown.isEmpty() ? c.text : c.shown) << c.name;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            ASSERT_LE(block.length() - 1, QuickLookText::blockLength) << c.name;
            ASSERT_FALSE(block.text().endsWith(QChar(0xD83D))) << c.name << ": a pair is never split";
        }
    }
}

// The view opens at the start of the text, however much went in before it showed
// and however much follows.
TEST(QuickLookTextTest, TheViewOpensAtTheStartOfALongText)
{
    const QString texts[] = {
        QStringLiteral("abcdefghij").repeated(8000),
        QStringLiteral("line of words\n").repeated(5000),
    };
    for (const QString& text : texts) {
        QuickLookText view(RichText::plain(text), {}, QuickLookText::style(Palette{}));
        view.resize(600, 400);
        view.show();
        ASSERT_TRUE(waitForComplete(view));
        QCoreApplication::processEvents();
        EXPECT_EQ(view.verticalScrollBar()->value(), 0) << text.left(20).toStdString();
        EXPECT_EQ(view.textCursor().position(), 0) << text.left(20).toStdString();
        EXPECT_FALSE(view.textCursor().hasSelection()) << text.left(20).toStdString();
    }
}

// Where, from the line's start, a list item's bullet and its text stand in a laid-out document.
std::pair<qreal, qreal> bulletAndTextOf(QTextDocument& document, const QString& item)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int at = block.text().indexOf(item);
        if (at < 0)
            continue;
        document.documentLayout()->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineForTextPosition(at);
        if (!line.isValid())
            return {-1, -1};
        return {line.cursorToX(block.text().indexOf(u'•')), line.cursorToX(at)};
    }
    return {-1, -1};
}

// Lists read with their markers as "tab, bullet, tab": the bullet stands close to
// the line's start and to its item, in the viewer and the preview shelf alike.
TEST(QuickLookTextTest, AListItemsBulletStandsCloseToItsText)
{
    const std::optional<RichText> list =
        RichTextFormat::read(RichTextFormat::Kind::Html, "<p>Before</p><ul><li>first item</li><li>second</li></ul>");
    ASSERT_TRUE(list);
    QuickLookText view(*list, {}, QuickLookText::style(Palette{}));
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(waitForComplete(view));
    RichTextStyle shelf;
    shelf.font = InterfaceFont::font(13);
    const std::unique_ptr<QTextDocument> shelfDocument = RichTextDocument::build(*list, {}, shelf);
    shelfDocument->setTextWidth(193);
    // The shelf shows an HTML clip by its text, which carries the same markers.
    const std::unique_ptr<QTextDocument> shelfText = PreviewText::document(list->plainString());
    shelfText->setTextWidth(193);
    const struct {
        const char* name;
        QTextDocument* document;
    } cases[] = {
        {"viewer", view.document()},
        {"preview shelf, rich text", shelfDocument.get()},
        {"preview shelf, text", shelfText.get()},
    };
    for (const auto& c : cases) {
        const auto [bullet, text] = bulletAndTextOf(*c.document, QStringLiteral("first item"));
        ASSERT_GE(bullet, 0) << c.name;
        EXPECT_LT(bullet, 40) << c.name << ": the bullet sits near the start";
        EXPECT_LT(text - bullet, 40) << c.name << ": the item follows its bullet";
    }
}

// Where a piece of text stands in a laid-out document: the left edge of its
// first character and the top of its line, in document coordinates; none when
// the text is not there.
std::optional<QPointF> placeOf(QTextDocument& document, const QString& piece)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int at = block.text().indexOf(piece);
        if (at < 0)
            continue;
        const QRectF box = document.documentLayout()->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineForTextPosition(at);
        if (!line.isValid())
            return std::nullopt;
        return box.topLeft() + QPointF(line.cursorToX(at), line.y());
    }
    return std::nullopt;
}

// The right edge of a piece of text in a laid-out document.
qreal rightOf(QTextDocument& document, const QString& piece)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int at = block.text().indexOf(piece);
        if (at < 0)
            continue;
        const QRectF box = document.documentLayout()->blockBoundingRect(block);
        return box.left() + block.layout()->lineForTextPosition(at).cursorToX(at + int(piece.size()));
    }
    return -1;
}

// An HTML table shows as a grid: each column starts at one x, as wide as its
// widest cell, so a short cell is set apart from the next column; the rows
// stand one under the other; borders show where the source draws them; a
// copy reads the cells parted by tabs.
TEST(QuickLookTextTest, AnHtmlTableShowsAsAGridWithItsColumnsApart)
{
    const struct {
        const char* name;
        QByteArray html;
        bool borders;
    } cases[] = {
        {"table with a border", "<p>Before</p><table border=\"1\"><tr><th>name</th><th>count</th></tr>"
                                "<tr><td>alphabet</td><td>3</td></tr><tr><td>bee</td><td>7</td></tr></table><p>After</p>",
         true},
        {"bare table, paragraphs in cells", "<p>Before</p><table><tr><td><p>name</p></td><td><p>count</p></td></tr>"
                                            "<tr><td><p>alphabet</p></td><td><p>3</p></td></tr>"
                                            "<tr><td><p>bee</p></td><td><p>7</p></td></tr></table><p>After</p>",
         false},
        {"spreadsheet cells with borders of their own",
         "<p>Before</p><table style=\"border-collapse: collapse\"><tr><td style=\"border: 1px solid #000; padding: 2px 3px\">name</td>"
         "<td style=\"border: 1px solid #000; padding: 2px 3px\">count</td></tr><tr><td style=\"border: 1px solid #000; padding: 2px 3px\">alphabet</td>"
         "<td style=\"border: 1px solid #000; padding: 2px 3px\">3</td></tr><tr><td style=\"border: 1px solid #000; padding: 2px 3px\">bee</td>"
         "<td style=\"border: 1px solid #000; padding: 2px 3px\">7</td></tr></table><p>After</p>",
         true},
    };
    for (const auto& c : cases) {
        const std::optional<RichText> text = RichTextFormat::read(RichTextFormat::Kind::Html, c.html);
        ASSERT_TRUE(text) << c.name;
        QuickLookText view(*text, {}, QuickLookText::style(Palette{}));
        view.resize(600, 400);
        view.show();
        ASSERT_TRUE(waitForComplete(view)) << c.name;
        QTextDocument& document = *view.document();
        const auto alphabet = placeOf(document, QStringLiteral("alphabet")), bee = placeOf(document, QStringLiteral("bee"));
        const auto three = placeOf(document, QStringLiteral("3")), seven = placeOf(document, QStringLiteral("7"));
        const auto count = placeOf(document, QStringLiteral("count"));
        ASSERT_TRUE(alphabet && bee && three && seven && count) << c.name;
        EXPECT_EQ(bee->x(), alphabet->x()) << c.name << ": the first column starts at one x";
        EXPECT_EQ(seven->x(), three->x()) << c.name << ": the second column starts at one x";
        EXPECT_EQ(seven->x(), count->x()) << c.name;
        EXPECT_GE(seven->x() - rightOf(document, QStringLiteral("alphabet")), 4) << c.name << ": the columns stand apart";
        EXPECT_GT(bee->y(), alphabet->y()) << c.name;
        EXPECT_EQ(seven->y(), bee->y()) << c.name << ": a row's cells share its line";
        EXPECT_GT(placeOf(document, QStringLiteral("After"))->y(), bee->y()) << c.name;

        QTextCursor inTable(&document);
        inTable.setPosition(document.find(QStringLiteral("bee")).position());
        const QTextTable* table = inTable.currentTable();
        ASSERT_NE(table, nullptr) << c.name;
        EXPECT_EQ(table->rows(), 3) << c.name;
        EXPECT_EQ(table->columns(), 2) << c.name;
        const QTextTableCellFormat cell = table->cellAt(inTable).format().toTableCellFormat();
        const bool drawn = table->format().border() > 0 || cell.leftBorder() > 0;
        EXPECT_EQ(drawn, c.borders) << c.name;
        EXPECT_EQ(view.plainText(), QStringLiteral("Before\nname\tcount\nalphabet\t3\nbee\t7\nAfter")) << c.name;
    }
}

// Where a paragraph's line stands in the viewer, laid out whole.
qreal lineTopOf(const QByteArray& html, const QString& paragraph)
{
    const std::optional<RichText> text = RichTextFormat::read(RichTextFormat::Kind::Html, html);
    if (!text)
        return -1;
    QuickLookText view(*text, {}, QuickLookText::style(Palette{}));
    view.resize(600, 400);
    view.show();
    if (!waitForComplete(view))
        return -1;
    const std::optional<QPointF> place = placeOf(*view.document(), paragraph);
    return place ? place->y() : -1;
}

// Paragraphs, headings, lists and tables keep the space the source puts
// between them: measured against the same text in blocks without margins. A
// line break adds none, nor does a paragraph whose style takes its margins away.
TEST(QuickLookTextTest, BlocksKeepTheSpaceTheSourceGivesThem)
{
    const struct {
        const char* name;
        QByteArray html;
        QByteArray tight;  // the same lines in blocks without margins
        qreal space;       // above "second"
    } cases[] = {
        {"paragraphs", "<p>first</p><p>second</p>", "<div>first</div><div>second</div>", 12},
        {"heading, then paragraph", "<h2>first</h2><p>second</p>",
         "<div style=\"font-size: 18px; font-weight: bold\">first</div><div>second</div>", 0.83 * 18},
        {"paragraph, then list", "<p>first</p><ul><li>second</li></ul>",
         "<div>first</div><ul style=\"margin: 0\"><li>second</li></ul>", 12},
        {"paragraph after a table", "<table><tr><td>first</td></tr></table><p>second</p>",
         "<table><tr><td>first</td></tr></table><div>second</div>", 12},
        {"list items", "<ul><li>first</li><li>second</li></ul>", "<ul style=\"margin: 0\"><li>first</li><li>second</li></ul>", 0},
        {"line break", "<p>first<br>second</p>", "<div>first<br>second</div>", 0},
        {"paragraphs without margins", "<p style=\"margin: 0\">first</p><p style=\"margin-top: 0\">second</p>",
         "<div>first</div><div>second</div>", 0},
    };
    for (const auto& c : cases) {
        const qreal spaced = lineTopOf(c.html, QStringLiteral("second")), tight = lineTopOf(c.tight, QStringLiteral("second"));
        ASSERT_GE(spaced, 0) << c.name;
        ASSERT_GE(tight, 0) << c.name;
        EXPECT_NEAR(spaced - tight, c.space, 0.5) << c.name;
    }
}

TEST(QuickLookTextTest, CopyingAcrossABlockBreakGivesTheTextAsItWas)
{
    const QString text = QStringLiteral("x").repeated(QuickLookText::blockLength * 2 + 10) + QStringLiteral("\nnext line");
    QuickLookText view(RichText::plain(text), {}, QuickLookText::style(Palette{}));
    ASSERT_TRUE(waitForComplete(view));
    ASSERT_GT(view.document()->blockCount(), 3) << "the long line is in pieces";
    view.selectAll();
    view.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}

// The viewer's text takes the theme: its text colours, the accent for links, and
// in the dark appearance explicit colours turned light (and light backgrounds
// dark) so that no dark text lands on the dark panel.
TEST(QuickLookTextTest, TheStyleFollowsTheThemeAndAdaptsColoursInTheDark)
{
    const Palette light{Theme::Orchid, false};
    const Palette dark{Theme::Orchid, true};
    TextStyle black;
    black.color = Rgb{0, 0, 0};
    TextStyle onWhite;
    onWhite.background = Rgb{255, 255, 255};
    TextStyle linked;
    linked.link = QStringLiteral("https://example.com/");
    TextStyle plain;
    const struct {
        const char* name;
        Palette theme;
        TextStyle style;
        QColor foreground;  // invalid: not checked
        QColor background;  // invalid: not checked
    } cases[] = {
        {"black text in light", light, black, QColor(0, 0, 0), {}},
        {"black text in dark turns white", dark, black, QColor(255, 255, 255), {}},
        {"white background in dark turns black", dark, onWhite, {}, QColor(0, 0, 0)},
        {"white background in light", light, onWhite, {}, QColor(255, 255, 255)},
        {"plain text in the theme's text colour", dark, plain, dark.primaryText(), {}},
        {"links in the accent", dark, linked, dark.accent(), {}},
    };
    for (const auto& c : cases) {
        const QTextCharFormat format = RichTextDocument::charFormat(c.style, QuickLookText::style(c.theme));
        if (c.foreground.isValid()) {
            EXPECT_EQ(format.foreground().color().name(), c.foreground.name()) << c.name;
        }
        if (c.background.isValid()) {
            EXPECT_EQ(format.background().color().name(), c.background.name()) << c.name;
        }
    }
    EXPECT_TRUE(RichTextDocument::charFormat(linked, QuickLookText::style(light)).fontUnderline());
    // Hue kept: a dark blue becomes a light blue.
    const QColor blue = RichTextDocument::adaptedForDark(QColor(0, 0, 128));
    EXPECT_EQ(blue.hslHue(), QColor(0, 0, 128).hslHue());
    EXPECT_GT(blue.lightnessF(), 0.7);
    EXPECT_EQ(QuickLookText::style(light).font.family(), InterfaceFont::family());
}

// Read-only text shows no caret, yet keeps keyboard selection.
TEST(QuickLookTextTest, ReadOnlyTextHasNoCaret)
{
    QuickLookText view(RichText::plain(QStringLiteral("text")), {}, QuickLookText::style(Palette{}));
    EXPECT_EQ(view.cursorWidth(), 0);
    EXPECT_TRUE(view.textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << "our own scroll bar stands in";
}

}  // namespace
}  // namespace tz
