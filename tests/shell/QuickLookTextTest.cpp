#include "shell/QuickLookText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QClipboard>
#include <QTextBlock>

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
        QuickLookText view(RichText::plain(c.text), {}, QuickLookText::style(QApplication::palette()));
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

TEST(QuickLookTextTest, CopyingAcrossABlockBreakGivesTheTextAsItWas)
{
    const QString text = QStringLiteral("x").repeated(QuickLookText::blockLength * 2 + 10) + QStringLiteral("\nnext line");
    QuickLookText view(RichText::plain(text), {}, QuickLookText::style(QApplication::palette()));
    ASSERT_TRUE(waitForComplete(view));
    ASSERT_GT(view.document()->blockCount(), 3) << "the long line is in pieces";
    view.selectAll();
    view.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}

}  // namespace
}  // namespace tz
