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
