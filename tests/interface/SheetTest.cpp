/*
 * Widget tests for `Sheet`, a confirmation panel presented over a window's `Surface` card. The
 * fixture builds a window whose card holds a line edit, then presents sheets from `confirmation()`
 * over it and renders the window to an image. The checks cover where the sheet attaches and how it
 * holds focus and disables the content underneath. They also cover how it answers and deletes
 * itself, how its labels wrap, and which theme colours it paints in light and dark appearance.
 */
#include "InterfaceFixture.h"
#include "QtPrinters.h"
#include "core/ClipCoding.h"
#include "interface/PopupTheme.h"
#include "interface/Sheet.h"
#include "interface/Surface.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tz {
namespace {

// A window whose card holds a search field, as the main window's does.
class SheetTest : public InterfaceFixture {
protected:
    // The zero-margin layout makes the surface fill the window. `activate()` applies it at once,
    // so the surface already has its final geometry when a test compares the sheet against
    // `surface->rect()`.
    SheetTest()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        surface = new Surface(m_store.get(), false, true);
        layout->addWidget(surface);
        auto* content = new QWidget;
        field = new QLineEdit(content);
        // The field sits near the card's top-left, away from the point (40, 500) that the dimming
        // check samples.
        field->setGeometry(20, 20, 200, 24);
        surface->setContent(content);
        window.resize(476, 560);
        layout->activate();
    }

    // Cancel is button 0 and is both the cancel role and the default. Purge all is button 1 with
    // the destructive role; tests reach both through `buttons().value(index)`.
    std::unique_ptr<Sheet> confirmation() const
    {
        auto sheet = std::make_unique<Sheet>(QStringLiteral("Purge all clipboard history?"),
                                             QStringLiteral("All saved clipboard history will be removed."));
        sheet->setDefaultButton(sheet->addButton(QStringLiteral("Cancel"), Sheet::Role::cancel));
        sheet->addButton(QStringLiteral("Purge all"), Sheet::Role::destructive);
        return sheet;
    }

    // The preferences are copied, the appearance is replaced by name, and the whole value is
    // written back through `setPrefs`.
    void setAppearance(const char* appearance)
    {
        Preferences prefs = m_store->prefs();
        prefs.appearance = ClipCoding::appearanceNamed(QLatin1String(appearance));
        m_store->setPrefs(prefs);
    }

    // Starting from a transparent image means any pixel the window does not paint keeps alpha 0,
    // which lets the test see the card's rounded corners.
    QImage render()
    {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    QWidget window;
    Surface* surface = nullptr;
    QLineEdit* field = nullptr;
};

// Compares red, green and blue only, ignoring alpha; each channel may differ by up to `tolerance`
// inclusive.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Counts pixels of `area`, edges included, within 24 per channel of `color`; the wide tolerance
// allows for antialiased text and button edges.
int pixelsNear(const QImage& image, const QRect& area, const QColor& color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += near(image.pixelColor(x, y), color, 24);
    return count;
}

TEST_F(SheetTest, CoversTheCardUntilAnsweredAndGivesTheContentBack)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    const QImage before = render();
    // Ownership is released because a presented sheet deletes itself; the QPointer below becomes
    // null once that happens.
    Sheet* sheet = confirmation().release();
    std::vector<QPushButton*> finished;
    QObject::connect(sheet, &Sheet::finished, [&](QPushButton* clicked) { finished.push_back(clicked); });
    QPointer<Sheet> alive(sheet);

    // Presenting attaches the sheet to the window's surface rather than to the window, sized to
    // the whole card. The content underneath is disabled, and focus moves to the default button.
    ASSERT_TRUE(sheet->present(&window));
    EXPECT_EQ(Sheet::attached(&window), sheet);
    EXPECT_EQ(sheet->parentWidget(), surface);
    EXPECT_EQ(sheet->geometry(), surface->rect());
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), sheet->defaultButton());
    // A second sheet is refused while one is attached; it stays owned by `second` and is destroyed
    // at scope end.
    auto second = confirmation();
    EXPECT_FALSE(second->present(&window)) << "one sheet at a time";

    // The card dims inside its corners only.
    const QImage dimmed = render();
    // The sample must be more than 8 lightness units darker than before presenting, while the
    // window corner stays fully transparent.
    EXPECT_LT(dimmed.pixelColor(40, 500).lightness(), before.pixelColor(40, 500).lightness() - 8);
    EXPECT_EQ(qAlpha(dimmed.pixel(0, 0)), 0);

    // The surface's parent is the window itself. `processEvents` lets the resize reach the sheet
    // before its geometry is compared.
    surface->parentWidget()->resize(476, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->geometry(), surface->rect()) << "follows the card's size";

    // Dismissing twice must emit `finished` exactly once. It carries nullptr because no button was
    // clicked.
    sheet->dismiss();
    sheet->dismiss();
    EXPECT_EQ(finished, std::vector<QPushButton*>{nullptr});
    EXPECT_EQ(Sheet::attached(&window), nullptr);
    EXPECT_TRUE(field->isEnabled());
    // Dismissal re-enables the content and returns focus to the field that held it before
    // presenting.
    EXPECT_EQ(QApplication::focusWidget(), field);
    // Flushing deferred deletes runs the sheet's pending deleteLater, so the guard must now read
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive) << "a presented sheet deletes itself";
}

// Words on the last line of `label`'s text, wrapped as the label wraps it.
int wordsOnLastLine(const QLabel& label)
{
    // Re-lays the label's text with its font, word wrap and contents width, and keeps the last
    // valid line. The result is then split on spaces and no-break spaces, so words joined by a
    // no-break space still count separately; a last line of "be removed." gives 2.
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine last;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.contentsRect().width());
        last = line;
    }
    layout.endLayout();
    const QString tail = label.text().mid(last.textStart(), last.textLength()).trimmed();
    return int(tail.split(QRegularExpression(QStringLiteral("[ \u00a0]")), Qt::SkipEmptyParts).size());
}

TEST_F(SheetTest, NoWordIsLeftAloneOnTheLastLine)
{
    auto sheet = confirmation();
    Sheet* shown = sheet.release();
    ASSERT_TRUE(shown->present(&window));
    // Posted events are delivered first so the labels are polished and laid out before their
    // widths are read.
    QCoreApplication::sendPostedEvents();
    int texts = 0;
    // Empty labels are skipped; exactly two labels with text must be found, the title and the
    // informative text.
    for (const QLabel* label : shown->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        ++texts;
        EXPECT_GE(wordsOnLastLine(*label), 2) << label->text().toStdString();
    }
    EXPECT_EQ(texts, 2);
    // `informativeText` must still return the string exactly as given.
    EXPECT_EQ(shown->informativeText(), QStringLiteral("All saved clipboard history will be removed."));
    shown->dismiss();
}

// Clicking Purge all answers the sheet with that button. Its role and the escape button stay
// queryable afterwards; the escape button is Cancel, button 0.
TEST_F(SheetTest, AnsweredByItsButtonsOnly)
{
    Sheet* sheet = confirmation().release();
    QPushButton* purge = sheet->buttons().value(1);
    std::vector<QPushButton*> finished;
    QObject::connect(sheet, &Sheet::finished, [&](QPushButton* clicked) { finished.push_back(clicked); });
    ASSERT_TRUE(sheet->present(&window));
    purge->click();
    EXPECT_EQ(finished, std::vector<QPushButton*>{purge});
    EXPECT_EQ(sheet->role(purge), Sheet::Role::destructive);
    EXPECT_EQ(sheet->escapeButton(), sheet->buttons().value(0));
}

TEST_F(SheetTest, DrawnInTheWindowsThemeInBothAppearances)
{
    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        setAppearance(appearance);
        auto owned = confirmation();
        Sheet* sheet = owned.get();
        // Ownership is released only after `present` succeeds, so a failed ASSERT returns with the
        // sheet still deleted by `owned`.
        ASSERT_TRUE(sheet->present(&window));
        owned.release();
        const QImage image = render();
        const Palette palette = surface->themePalette();
        // Maps a widget's rectangle into window coordinates and insets it by 4 on each side,
        // keeping samples off borders and antialiased edges.
        const auto area = [&](const QWidget* widget) {
            return QRect(widget->mapTo(&window, QPoint()), widget->size()).adjusted(4, 4, -4, -4);
        };
        // The card is taken as the first button's grandparent; this relies on the sheet's widget
        // nesting.
        const QWidget* card = sheet->buttons().value(0)->parentWidget()->parentWidget();
        // The card background is sampled 6 further in from the inset corner and must match the
        // palette's panel colour.
        EXPECT_TRUE(near(image.pixelColor(area(card).topLeft() + QPoint(6, 6)), palette.panel()));
        // The default button must show the accent, while Purge all shows the destructive colour
        // and none of the accent.
        EXPECT_GT(pixelsNear(image, area(sheet->defaultButton()), palette.accent()), 100) << "default in the accent";
        EXPECT_GT(pixelsNear(image, area(sheet->buttons().value(1)), PopupTheme::destructive(palette)), 10)
            << "destructive text in the destructive colour";
        EXPECT_EQ(pixelsNear(image, area(sheet->buttons().value(1)), palette.accent()), 0);
        // Dismissing before the next appearance leaves the window free, so the next `present` is
        // not refused as a second sheet.
        sheet->dismiss();
    }
}

}  // namespace
}  // namespace tz
