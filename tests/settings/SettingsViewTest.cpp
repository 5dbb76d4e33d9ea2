/*
 * Tests the settings window and view as a whole: the factory's fixed window, appearance following
 * the preference and a desktop override, closing, keyboard focus, fitting shorter screens,
 * dragging and tab switching. It also tests the card rows, wells and switch used inside the pages.
 * Several tests render to an image and sample pixels, so they check what is drawn rather than
 * properties. Each window or view is given the fixture's store, shortcut and login objects, and a
 * test that sets SystemAppearance's override clears it at the end.
 */
#include "QtPrinters.h"
#include "core/ClipCoding.h"
#include "SettingsFixture.h"

#include "interface/FocusRing.h"
#include "interface/Palette.h"
#include "interface/Surface.h"
#include "interface/SystemAppearance.h"
#include "interface/WindowButton.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWell.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowFactory.h"
#include "settings/ToggleSwitch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <set>

namespace tz {
namespace {

class SettingsViewTest : public SettingsFixture {
protected:
    // Tab buttons are named "settingsTab." plus the tab name; a missing one is reported and
    // returned as null.
    QAbstractButton* tabButton(SettingsView& view, const QString& name)
    {
        auto* button = view.findChild<QAbstractButton*>(QStringLiteral("settingsTab.") + name);
        EXPECT_NE(button, nullptr) << name.toStdString();
        return button;
    }
    // Theme and appearance are set together. Appearance defaults to light, so accent checks
    // compare against a light palette.
    void setTheme(const QString& theme, const QString& appearance = QStringLiteral("light"))
    {
        Preferences prefs = m_store->prefs();
        prefs.theme = ClipCoding::themeNamed(theme);
        prefs.appearance = ClipCoding::appearanceNamed(appearance);
        m_store->setPrefs(prefs);
    }
};

TEST_F(SettingsViewTest, TheFactoryMakesAHiddenFixedWindowWithItsButtonsInside)
{
    const auto window = SettingsWindowFactory::make(m_store.get(), m_shortcut.get(), m_login.get());
    // The window is never shown here, so its layout is activated by hand before the geometry is
    // read.
    window->contentView()->layout()->activate();
    EXPECT_FALSE(window->isVisible());
    // Minimum and maximum both equal 710 × 570, so the size cannot change, and the content view
    // and view fill the whole window.
    EXPECT_EQ(window->geometry(), QRect(0, 0, 710, 570));
    EXPECT_EQ(window->minimumSize(), QSize(710, 570));
    EXPECT_EQ(window->maximumSize(), QSize(710, 570));
    EXPECT_EQ(window->contentView()->rect(), QRect(0, 0, 710, 570));
    EXPECT_EQ(window->view()->geometry(), QRect(0, 0, 710, 570));
    EXPECT_EQ(window->level(), SettingsWindow::normalLevel);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tezmorin Settings"));
    // A new window opens on General.
    EXPECT_EQ(window->view()->tab(), QStringLiteral("General"));
    for (const char* name : {"close", "minimize", "zoom"}) {
        WindowButton* button = window->windowButton(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(window->contentView()->rect().contains(button->geometry())) << name;
        // Clear of the sidebar's mark, which starts 52 down.
        EXPECT_LT(button->geometry().bottom(), 52) << name;
    }
}

// What the user sees: the page's background, dark or light, in the open window
// as the preference (and, for the system's appearance, the desktop) changes.
TEST_F(SettingsViewTest, TheWindowAppearanceFollowsThePreference)
{
    const auto window = SettingsWindowFactory::make(m_store.get(), m_shortcut.get(), m_login.get());
    // Each case gives a preference, a faked desktop and the expected darkness. System follows the
    // desktop, an unknown "sepia" shows light even on a dark desktop, and dark stays dark either
    // way.
    const struct {
        const char* preference;
        bool desktopDark;
        bool dark;
    } cases[] = {{"dark", false, true},   {"light", true, false}, {"system", true, true},
                 {"system", false, false}, {"sepia", true, false}, {"dark", true, true}};
    for (const auto& c : cases) {
        // The override fakes the desktop's appearance and is cleared after the loop so that later
        // tests see the real one.
        SystemAppearance::instance().setOverride(c.desktopDark);
        Preferences prefs = m_store->prefs();
        prefs.appearance = ClipCoding::appearanceNamed(QLatin1String(c.preference));
        m_store->setPrefs(prefs);
        settle();
        const QImage image = render(*window);
        const std::string name = std::string(c.preference) + (c.desktopDark ? " on a dark desktop" : " on a light one");
        // Two sample points, one far right near the bottom and one near the left; lightness below
        // 100 counts as dark.
        for (const QPoint point : {QPoint(600, 540), QPoint(80, 400)})
            EXPECT_EQ(image.pixelColor(point).lightness() < 100, c.dark) << name << " at " << point.x();
    }
    SystemAppearance::instance().setOverride(std::nullopt);
}

TEST_F(SettingsViewTest, CloseIsAnnouncedAndOnlyHidesTheWindow)
{
    const auto window = SettingsWindowFactory::make(m_store.get(), m_shortcut.get(), m_login.get());
    const QSignalSpy requests(window.get(), &SettingsWindow::closeRequested);
    // While not closable, a click still emits closeRequested but leaves the window visible; once
    // closable, it hides and is not destroyed, so it can be shown again.
    window->setClosable(false);
    window->show();
    window->view()->selectTab(QStringLiteral("History"));
    QTest::mouseClick(window->windowButton(QStringLiteral("close")), Qt::LeftButton);
    EXPECT_EQ(requests.count(), 1);
    EXPECT_TRUE(window->isVisible());
    window->setClosable(true);
    QTest::mouseClick(window->windowButton(QStringLiteral("close")), Qt::LeftButton);
    EXPECT_EQ(requests.count(), 2);
    EXPECT_FALSE(window->isVisible());
    // Reopened, it still shows the tab last chosen.
    window->show();
    EXPECT_EQ(window->view()->tab(), QStringLiteral("History"));
    // Closed at the end so it does not stay open after the test.
    window->close();
}

// Tab reaches the sidebar's tabs and every control of each page; each one it
// reaches shows the accent ring over the card, as in the main window.
TEST_F(SettingsViewTest, EveryControlTabReachesShowsTheFocusRing)
{
    const auto window = SettingsWindowFactory::make(m_store.get(), m_shortcut.get(), m_login.get());
    window->show();
    window->activateWindow();
    // The window must be active before Tab moves focus within it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const QString& tab : {QStringLiteral("General"), QStringLiteral("Appearance"), QStringLiteral("History")}) {
        window->view()->selectTab(tab);
        // Posted events are delivered so the newly selected page is in place before the first Tab.
        QCoreApplication::sendPostedEvents();
        std::set<QWidget*> reached;
        // Forty presses, each requiring that whatever takes focus is the widget the ring is shown
        // around.
        for (int press = 0; press < 40; ++press) {
            // The key goes to the focused widget, or to the window before anything has focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr) << tab.toStdString() << " press " << press;
            EXPECT_EQ(FocusRing::shownIn(window->view()->surface()), focused)
                << tab.toStdString() << ": " << focused->metaObject()->className() << " "
                << focused->objectName().toStdString();
            reached.insert(focused);
        }
        // The page's own controls are among the stops, not only the sidebar.
        const bool pageReached = std::any_of(reached.begin(), reached.end(),
                                             [&](QWidget* w) { return window->view()->page()->isAncestorOf(w); });
        EXPECT_TRUE(pageReached) << tab.toStdString();
    }
    // The ring is drawn in the accent of the theme in use.
    const QImage image = render(*window->view());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // The last focused widget's rectangle in view coordinates.
    const QRect around(focused->mapTo(window->view(), QPoint()), focused->size());
    bool accentFound = false;
    const QColor accent = window->view()->surface()->themePalette().accent();
    // Scans two pixels above that rectangle, from three left to three right of it, for a pixel
    // whose hue is within 12 of the accent and whose saturation is above 60. The tolerances allow
    // for blending at the ring's edge.
    for (int x = around.left() - 3; x <= around.right() + 3 && !accentFound; ++x) {
        const QColor c = image.pixelColor(x, around.top() - 2);
        accentFound = std::abs(c.hue() - accent.hue()) < 12 && c.saturation() > 60;
    }
    EXPECT_TRUE(accentFound);
}

// On a screen whose visible frame is shorter than the window (1920 × 1080 at
// scale 2 is 960 × 540), the window takes that height and lies wholly inside
// the frame, moved only as far as it must; never so low that the sidebar's
// tabs are cut, and the page then scrolls.
TEST_F(SettingsViewTest, TheWindowFitsAShorterScreenAndStaysOnIt)
{
    const auto window = SettingsWindowFactory::make(m_store.get(), m_shortcut.get(), m_login.get());
    const struct {
        const char* name;
        QRect available;
        QPoint before;
        QRect expected;
    } cases[] = {
        {"room enough", QRect(0, 0, 1280, 800), QPoint(285, 115), QRect(285, 115, 710, 570)},
        {"scale 2", QRect(0, 0, 960, 540), QPoint(125, -15), QRect(125, 0, 710, 540)},
        {"panel above", QRect(0, 24, 960, 516), QPoint(300, 200), QRect(250, 24, 710, 516)},
        {"below the least", QRect(0, 0, 800, 300), QPoint(40, 40), QRect(40, 0, 710, SettingsWindow::leastHeight)},
        {"second screen", QRect(1280, 0, 1024, 768), QPoint(100, 100), QRect(1280, 100, 710, 570)},
    };
    // Each case restarts at full height. Scale 2: top −15 raised to 0, height cut to 540. Panel
    // above: y clamped to 24 and height to 516, while x 300 moves to 250 so the right edge is 250
    // + 710 = 960. Below the least: height stays at leastHeight although the frame is 300. Second
    // screen: x 100 moved to the frame's left, 1280.
    for (const auto& c : cases) {
        window->setHeight(SettingsWindow::fullSize.height());
        window->move(c.before);
        window->fitInto(c.available);
        EXPECT_EQ(window->geometry(), c.expected) << c.name;
    }
    // At the least height, every sidebar tab's bottom still lies within the window, and the page
    // can scroll.
    window->setHeight(SettingsWindow::leastHeight);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->view()->height(), SettingsWindow::leastHeight);
    for (const QString& name : SettingsView::tabNames) {
        const QWidget* tab = window->findChild<QWidget*>(QStringLiteral("settingsTab.") + name);
        ASSERT_TRUE(tab) << name.toStdString();
        EXPECT_LE(tab->mapTo(window.get(), QPoint(0, tab->height())).y(), SettingsWindow::leastHeight) << name.toStdString();
    }
    EXPECT_GT(window->view()->pageScroll()->verticalScrollBar()->maximum(), 0);
}

TEST_F(SettingsViewTest, TheTopStripMovesTheWindowAndThePageDoesNot)
{
    const auto window = SettingsWindowFactory::make(m_store.get(), m_shortcut.get(), m_login.get());
    window->move(100, 100);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const struct {
        QPoint press;
        QPoint expected;
    } cases[] = {{QPoint(300, 20), QPoint(140, 130)}, {QPoint(300, 200), QPoint(140, 130)}};
    for (const auto& c : cases) {
        const QPoint before = window->pos();
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, c.press);
        QTest::mouseMove(window->windowHandle(), c.press + QPoint(40, 30));
        // The pointer stays where it went; the window may have come along.
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {},
                            c.press + QPoint(40, 30) - (window->pos() - before));
        EXPECT_EQ(window->pos(), c.expected) << c.press.y();
    }
}

TEST_F(SettingsViewTest, EveryTabClickSelectsBuildsItsPageAndStopsRecording)
{
    // The view is never shown; clicks go straight to its tab buttons.
    SettingsView view(m_store.get(), m_shortcut.get(), m_login.get());
    // The current tab too: the click still stops a recording.
    for (const QString& name : SettingsView::tabNames + QStringList{QStringLiteral("About")}) {
        // Recording and feedback are set before every click so each click must clear both.
        m_shortcut->setRecording(true);
        m_shortcut->setFeedback(QStringLiteral("Shortcut unavailable. Choose another combination."));
        const bool same = name == view.tab();
        const QPointer<QWidget> before = view.page();
        QTest::mouseClick(tabButton(view, name), Qt::LeftButton);
        // The tab already shown keeps its page.
        EXPECT_EQ(view.page() == before, same) << name.toStdString();
        EXPECT_EQ(view.tab(), name);
        EXPECT_FALSE(m_shortcut->isRecording()) << name.toStdString();
        EXPECT_TRUE(m_shortcut->feedback().isEmpty()) << name.toStdString();
        ASSERT_NE(view.page(), nullptr) << name.toStdString();
        EXPECT_EQ(view.page()->objectName(), QStringLiteral("settingsPage.") + name);
        auto* title = view.findChild<QWidget*>(QStringLiteral("settingsPageTitle"));
        ASSERT_NE(title, nullptr);
        // About alone has no title.
        EXPECT_EQ(title->isVisibleTo(&view), name != QLatin1String("About")) << name.toStdString();
        // Only the selected named tab has an accessible description. About is not in tabNames, so
        // while it is selected every description is empty.
        for (const QString& other : SettingsView::tabNames)
            EXPECT_EQ(tabButton(view, other)->accessibleDescription().isEmpty(), other != name);
    }
}

TEST_F(SettingsViewTest, AnUnknownTabShowsItsTitleAndNoPage)
{
    // An unknown tab name still builds the view, with no page but a visible title.
    SettingsView view(m_store.get(), m_shortcut.get(), m_login.get(), QStringLiteral("Sync"));
    EXPECT_EQ(view.page(), nullptr);
    auto* title = view.findChild<QWidget*>(QStringLiteral("settingsPageTitle"));
    EXPECT_TRUE(title->isVisibleTo(&view));
}

TEST_F(SettingsViewTest, TheSelectedTabIsDrawnInTheAccentOfTheThemeInUse)
{
    SettingsView view(m_store.get(), m_shortcut.get(), m_login.get());
    const auto sample = [&](const QString& tab) {
        const QImage image = render(view);
        QWidget* entry = tabButton(view, tab);
        // Left of the symbol, halfway down: only the entry's background.
        const QPoint point = entry->mapTo(&view, QPoint(4, entry->height() / 2));
        return image.pixelColor(point).rgb();
    };
    for (const char* theme : {"native", "ink", "orchid", "glass"}) {
        setTheme(QString::fromLatin1(theme));
        // The expected colour comes from a Palette built directly for the same theme.
        const Palette palette{ClipCoding::themeNamed(QLatin1String(theme)), false};
        // The theme changed under the open view: no rebuild is needed.
        EXPECT_EQ(sample(QStringLiteral("General")), palette.accent().rgb()) << theme;
        EXPECT_NE(sample(QStringLiteral("History")), palette.accent().rgb()) << theme;
    }
}

TEST_F(SettingsViewTest, TheLoginStatusIsReadAgainWhenTheViewAppears)
{
    SettingsView view(m_store.get(), m_shortcut.get(), m_login.get());
    // Only the underlying item changes: the login object keeps its old answer until the view is
    // shown and reads it again.
    m_loginItem->enabled = true;
    EXPECT_FALSE(m_login->isEnabled());
    view.show();
    EXPECT_TRUE(m_login->isEnabled());
}

TEST_F(SettingsViewTest, RowsCentreOrHangTheirTitleAndControl)
{
    // Two passes over one row: title centred on the control, then title hung from its top.
    for (const bool top : {false, true}) {
        auto* control = new QWidget;
        control->setFixedSize(60, 50);
        SettingsCard owner;
        auto* card = &owner;
        QWidget* row = SettingsCard::row(QStringLiteral("Layout"), top, QString(), control);
        card->add(row);
        card->resize(400, card->sizeHint().height());
        card->show();
        QCoreApplication::processEvents();
        auto* title = row->findChild<QWidget*>(QStringLiteral("settingsRowTitle"));
        const QRect titleRect(title->mapTo(row, QPoint()), title->size());
        const QRect controlRect(control->mapTo(row, QPoint()), control->size());
        // The row is the 50-point control plus padding above and below; the control sits against
        // the right padding.
        EXPECT_EQ(row->height(), 50 + 2 * SettingsCard::rowPadding) << top;
        EXPECT_EQ(controlRect.right(), row->width() - 1 - SettingsCard::rowPadding) << top;
        // When hung, the title starts 3 below the control's top; otherwise the two centres agree
        // within 1.
        if (top)
            EXPECT_EQ(titleRect.top(), controlRect.top() + 3);
        else
            EXPECT_NEAR(titleRect.center().y(), controlRect.center().y(), 1);
        // The card adds its own margins above and below its single row.
        EXPECT_EQ(card->height(), SettingsCard::marginAbove + row->height() + SettingsCard::marginBelow);
    }
}

TEST_F(SettingsViewTest, AWellRingIsBlueOutsideOrTheGivenColourOnTheEdge)
{
    const Palette palette{Theme::Ink, false};
    // The plain well has a 65-point picture and no ring colour. The ringed one has a 53-point
    // picture and takes its colour from the palette's accent.
    SettingsWell plain(QStringLiteral("Stack / Preview"), 65, {});
    SettingsWell ringed(QStringLiteral("Editorial"), 53, {}, &Palette::accent);
    for (SettingsWell* well : {&plain, &ringed}) {
        well->resize(120, well->sizeHint().height());
        // An unselected well draws a transparent ring; both are then selected.
        EXPECT_EQ(well->ringStroke(palette).color.alpha(), 0);
        well->setSelected(true);
    }
    const QRectF picture = plain.pictureRect();
    EXPECT_EQ(picture.height(), 65);
    const SettingsWell::RingStroke blue = plain.ringStroke(palette);
    EXPECT_EQ(blue.color.rgb(), QColor(0x08, 0x7d, 0xff).rgb());
    EXPECT_EQ(blue.width, 3);
    // The blue ring, 3 wide, lies 3 outside the picture on every side.
    EXPECT_EQ(blue.rect, picture.adjusted(-3, -3, 3, 3));
    // The outer half of the stroke stays inside the well.
    EXPECT_GE(blue.rect.left() - blue.width / 2, 0);
    const SettingsWell::RingStroke edge = ringed.ringStroke(palette);
    // The ringed well uses the accent at width 2, inset by 1 so the whole stroke stays on the
    // picture.
    EXPECT_EQ(edge.color.rgb(), palette.accent().rgb());
    EXPECT_EQ(edge.width, 2);
    // On the picture's edge, inside it: the well has no room around the picture.
    EXPECT_EQ(edge.rect, ringed.pictureRect().adjusted(1, 1, -1, -1));
    // Its picture starts at the well's left edge, leaving no room for a ring outside.
    EXPECT_EQ(ringed.pictureRect().left(), 0);
    EXPECT_EQ(ringed.accessibleDescription(), QStringLiteral("selected"));
}

TEST_F(SettingsViewTest, ASwitchReportsOnlyTheUsersChanges)
{
    ToggleSwitch toggle(QStringLiteral("Show previews"));
    QSignalSpy user(&toggle, &ToggleSwitch::toggledByUser);
    // Setting the state in code emits nothing. The click on the checked switch then emits
    // toggledByUser once, with false.
    toggle.setChecked(true);
    EXPECT_EQ(user.count(), 0);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    ASSERT_EQ(user.count(), 1);
    EXPECT_FALSE(user.at(0).at(0).toBool());
    EXPECT_EQ(toggle.accessibleName(), QStringLiteral("Show previews"));
}

}  // namespace
}  // namespace tz
