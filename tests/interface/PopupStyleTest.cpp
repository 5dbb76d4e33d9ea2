/*
 * Checks that menus and tooltips opened over a window's content are drawn in that window's theme
 * palette and interface font. The fixture installs the popup style and fills a window with a
 * Surface. A child list widget inside the surface's content becomes the parent of each menu and
 * the anchor of each tooltip. setTheme rewrites the store's preferences. Each test then reads the
 * surface's palette and counts rendered pixels near the colours it expects, with tolerances that
 * allow for antialiasing.
 */
#include "InterfaceFixture.h"
#include "QtPrinters.h"
#include "core/ClipCoding.h"
#include "interface/ActionRole.h"
#include "interface/InterfaceFont.h"
#include "interface/PopupStyle.h"
#include "interface/PopupTheme.h"
#include "interface/Surface.h"

#include <QApplication>
#include <QMenu>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tz {
namespace {

// Compares only the red, green and blue channels and ignores alpha. For example, (200,10,10)
// against (190,20,5) with tolerance 10 is near.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

int pixelsNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 28)
{
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            count += qAlpha(image.pixel(x, y)) > 200 && near(image.pixelColor(x, y), color, tolerance);
    return count;
}

// Popups of a card in a window, drawn by the application's popup style.
class PopupStyleTest : public InterfaceFixture {
protected:
    // The list at (10,60) inside the surface's content parents the menus and anchors the tooltips
    // in the tests.
    PopupStyleTest()
    {
        PopupStyle::install();
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        surface = new Surface(m_store.get(), false, true);
        layout->addWidget(surface);
        auto* content = new QWidget;
        list = new QWidget(content);
        list->setGeometry(10, 60, 300, 200);
        surface->setContent(content);
        window.resize(476, 560);
    }

    // Copies the preferences, maps the names through ClipCoding and stores them back. Tests read
    // the surface's palette only after this call, so it matches the case.
    void setTheme(const char* theme, const char* appearance)
    {
        Preferences prefs = m_store->prefs();
        prefs.theme = ClipCoding::themeNamed(QLatin1String(theme));
        prefs.appearance = ClipCoding::appearanceNamed(QLatin1String(appearance));
        m_store->setPrefs(prefs);
    }

    // Filling with transparent first leaves pixels the style never paints at alpha 0, which the
    // rounded-corner check relies on.
    static QImage render(QWidget& widget)
    {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    QWidget window;
    Surface* surface = nullptr;
    QWidget* list = nullptr;
};

TEST_F(PopupStyleTest, RowMenuIsDrawnInTheWindowsTheme)
{
    // Covers both appearances of one theme, a second theme, and the native theme in dark.
    const struct {
        const char* theme;
        const char* appearance;
    } cases[] = {{"orchid", "light"}, {"orchid", "dark"}, {"ink", "light"}, {"native", "dark"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.theme) + " " + c.appearance);
        setTheme(c.theme, c.appearance);
        const Palette palette = surface->themePalette();
        QMenu menu(list);
        QAction* purge = menu.addAction(QStringLiteral("Purge"));
        setActionRole(purge, ActionRole::destructive);
        QAction* exportClip = menu.addAction(QStringLiteral("Export…"));
        QAction* separator = menu.addSeparator();
        QAction* purgeAll = menu.addAction(QStringLiteral("Purge all"));
        setActionRole(purgeAll, ActionRole::destructive);
        // Polishing before sizing makes sizeHint reflect the installed style and font.
        // setActiveAction highlights Purge without showing the menu.
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        menu.setActiveAction(purge);
        EXPECT_EQ(menu.font().family(), InterfaceFont::family());

        const QImage image = render(menu);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "rounded corners";
        EXPECT_TRUE(near(image.pixelColor(image.width() / 2, 2), palette.panel(), 3)) << "panel colour";
        const QRect highlighted = menu.actionGeometry(purge);
        // Requiring more than ten times the row's width in accent pixels means at least ten full
        // rows of the action's rectangle are filled.
        EXPECT_GT(pixelsNear(image, highlighted, palette.accent(), 3), highlighted.width() * 10) << "accent highlight";
        EXPECT_GT(pixelsNear(image, highlighted, Qt::white, 40), 10) << "white text on the highlight";
        const QColor destructive = PopupTheme::destructive(palette);
        EXPECT_GT(pixelsNear(image, menu.actionGeometry(purgeAll), destructive), 10) << "destructive red";
        // Export is not destructive, so none of its pixels may come near the destructive colour at
        // the default tolerance of 28.
        EXPECT_EQ(pixelsNear(image, menu.actionGeometry(exportClip), destructive), 0);
        EXPECT_GT(pixelsNear(image, menu.actionGeometry(exportClip), palette.primaryText(), 40), 10);
        const QRect line = menu.actionGeometry(separator);
        EXPECT_GT(pixelsNear(image, line, palette.line(), 3), line.width() / 2) << "separator in the line colour";
    }
}

TEST_F(PopupStyleTest, TooltipsAreDrawnInTheWindowsTheme)
{
    // The window must be shown so that mapToGlobal gives a real screen position for the tooltip.
    window.show();
    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        setTheme("orchid", appearance);
        const Palette palette = surface->themePalette();
        // Hides the previous iteration's tip and processes events, so the search below finds only
        // the newly shown one.
        QToolTip::hideText();
        QCoreApplication::processEvents();
        QToolTip::showText(list->mapToGlobal(QPoint(20, 20)), QStringLiteral("Settings"), list);
        QWidget* tip = nullptr;
        // QTipLabel is Qt's internal tooltip widget, found by class name among the top-level
        // widgets.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = widget;
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->font().family(), InterfaceFont::family());
        const QImage image = tip->grab().toImage();
        EXPECT_TRUE(near(image.pixelColor(image.width() / 2, 2), palette.panel(), 3)) << "panel colour";
        EXPECT_GT(pixelsNear(image, image.rect(), palette.primaryText(), 40), 10) << "text in the primary colour";
        // Zero pixels may lie within 10 of the pale yellow (255,255,220) stock tooltip background.
        EXPECT_EQ(pixelsNear(image, image.rect(), QColor(255, 255, 220), 10), 0) << "no stock yellow";
    }
    // Hides the tip so it does not stay on screen into later tests.
    QToolTip::hideText();
}

}  // namespace
}  // namespace tz
