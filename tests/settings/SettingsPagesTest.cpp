/*
 * Drives the settings view's Appearance, History and About pages through a store whose preferences
 * are saved into the fixture's defaults. Each click is checked end to end: the store's
 * preferences, the saved record decoded back, the store's prefsChanged signal, and how the page
 * marks the choice. A table pairs each Appearance button's object name with the value it writes
 * and a reader for that field, and several tests walk it. Layout tests show the view and measure
 * children in view coordinates. The History tests watch labels follow the store and check that a
 * confirmation sheet stands before the erase.
 */
#include "QtPrinters.h"
#include "SettingsFixture.h"
#include "core/ClipCoding.h"
#include "core/TestClips.h"
#include "core/Store.h"
#include "interface/ColorHex.h"
#include "interface/Sheet.h"
#include "interface/Surface.h"
#include "interface/ThemedLabel.h"
#include "platform/Defaults.h"
#include "platform/TypeIdentifier.h"
#include "settings/AboutText.h"
#include "settings/MenuIconButton.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsHistoryPage.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWell.h"
#include "settings/ToggleSwitch.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tz {
namespace {

// A settings view over a store that saves into the fixture's suite, so that a
// choice can be seen reaching the saved preferences.
class SettingsPagesTest : public SettingsFixture {
protected:
    // The persistent store must exist before any view is opened, since open hands the view this
    // store and savedPrefs reads what it wrote.
    SettingsPagesTest() { makePersistentStore(); }
    // The view is destroyed first, while the store, shortcut and login objects it was given still
    // exist.
    ~SettingsPagesTest() override { m_view.reset(); }

    // Replaces any earlier view, so tests that open several tabs in a loop get a fresh view built
    // on the requested tab each time.
    SettingsView& open(const QString& tab)
    {
        m_view = std::make_unique<SettingsView>(m_store.get(), m_shortcut.get(), m_login.get(), tab);
        return *m_view;
    }

    // Searches the whole current view for a child with this type and object name. A missing one is
    // a non-fatal failure naming it and comes back as null, so callers still assert before using
    // it. Valid only after open.
    template<typename T = QAbstractButton>
    T* find(const QString& name) const
    {
        T* widget = m_view->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    // Applies the change to a copy of the store's current preferences and sets the whole copy
    // back, imitating a change made outside the settings view.
    void setPrefs(const std::function<void(Preferences&)>& change)
    {
        Preferences prefs = m_store->prefs();
        change(prefs);
        m_store->setPrefs(prefs);
    }

    // Reads the raw "preferences" entry from the defaults and decodes it; a missing entry gives
    // nullopt, and otherwise the decoder's optional result is passed on.
    std::optional<Preferences> savedPrefs() const
    {
        const std::optional<QByteArray> bytes = m_defaults->data(QStringLiteral("preferences"));
        return bytes ? ClipCoding::decodePreferences(*bytes) : std::nullopt;
    }

    // Adds one text clip, so the History page's count and the clear have something to show.
    void append(const QString& text) { m_store->append(TestClips::textClip(text)); }

    std::unique_ptr<SettingsView> m_view;
};

// One selectable choice of the Appearance page and the preference it writes.
struct Choice {
    // Object name of the button that makes the choice, for example "themeWell.ink".
    QString object;
    QString value;
    // Reads the written field back as a string, so both live and saved preferences compare against
    // value the same way.
    std::function<QString(const Preferences&)> read;
};

// Eleven choices: three appearance wells, four theme wells and four icon buttons, each named
// prefix plus value. Appearance and theme are read as names through ClipCoding, the icon as it is
// stored.
std::vector<Choice> appearanceChoices()
{
    const auto appearance = [](const Preferences& p) { return ClipCoding::appearanceName(p.appearance); };
    const auto theme = [](const Preferences& p) { return ClipCoding::themeName(p.theme); };
    const auto icon = [](const Preferences& p) { return p.icon; };
    std::vector<Choice> choices;
    for (const char* v : {"light", "dark", "system"})
        choices.push_back({QStringLiteral("appearanceWell.") + QLatin1String(v), QLatin1String(v), appearance});
    for (const char* v : {"native", "orchid", "glass", "ink"})
        choices.push_back({QStringLiteral("themeWell.") + QLatin1String(v), QLatin1String(v), theme});
    for (const char* v : {"feather", "stack", "copy", "paste"})
        choices.push_back({QStringLiteral("iconButton.") + QLatin1String(v), QLatin1String(v), icon});
    return choices;
}

// A current page that is not a history page is reported and returns null.
SettingsHistoryPage* historyPage(const SettingsView& view)
{
    auto* page = qobject_cast<SettingsHistoryPage*>(view.page());
    EXPECT_NE(page, nullptr);
    return page;
}

// Wells report through isSelected; any other button is cast to MenuIconButton without checking, so
// only buttons from appearanceChoices may be passed.
bool shownAsChosen(QAbstractButton* button)
{
    if (auto* well = qobject_cast<SettingsWell*>(button))
        return well->isSelected();
    return static_cast<MenuIconButton*>(button)->isChosen();
}

// Each of the eleven choices is clicked twice, and every click must emit prefsChanged once, even
// the second one on a value already chosen, so the expected count ends at 22.
TEST_F(SettingsPagesTest, EveryChoiceIsWrittenSavedAndAnnouncedEvenWhenAlreadyMade)
{
    open(QStringLiteral("Appearance"));
    const QSignalSpy changes(m_store.get(), &Store::prefsChanged);
    int expected = 0;
    for (const Choice& choice : appearanceChoices()) {
        QAbstractButton* button = find(choice.object);
        ASSERT_NE(button, nullptr);
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(button, Qt::LeftButton);
            ++expected;
            EXPECT_EQ(changes.count(), expected) << choice.object.toStdString() << " click " << click;
            EXPECT_EQ(choice.read(m_store->prefs()), choice.value) << choice.object.toStdString();
            const std::optional<Preferences> saved = savedPrefs();
            ASSERT_TRUE(saved) << choice.object.toStdString();
            EXPECT_EQ(choice.read(*saved), choice.value) << choice.object.toStdString();
            EXPECT_TRUE(shownAsChosen(button)) << choice.object.toStdString();
        }
    }
}

TEST_F(SettingsPagesTest, ChoicesFollowPreferencesChangedElsewhere)
{
    open(QStringLiteral("Appearance"));
    // Three fields change at once without touching the page, so the page must follow the store's
    // signal: in each group only the matching button shows as chosen.
    setPrefs([](Preferences& p) {
        p.appearance = Appearance::Dark;
        p.theme = Theme::Ink;
        p.icon = QStringLiteral("paste");
    });
    for (const Choice& choice : appearanceChoices())
        EXPECT_EQ(shownAsChosen(find(choice.object)), choice.read(m_store->prefs()) == choice.value)
            << choice.object.toStdString();

    // A stored record of names no list offers: the appearance and the theme the
    // windows then show (light, orchid) are the ones chosen; an unknown icon selects none.
    QByteArray record = ClipCoding::encodePreferences(Preferences());
    // "Ink" with a capital is not taken as ink, since themeWell.ink is expected unchosen below;
    // the decoder must still accept the whole record.
    record.replace("\"system\"", "\"sepia\"").replace("\"orchid\"", "\"Ink\"").replace("\"feather\"", "\"pencil\"");
    const std::optional<Preferences> odd = ClipCoding::decodePreferences(record);
    ASSERT_TRUE(odd);
    // Every field is replaced by the decoded record.
    setPrefs([&](Preferences& p) { p = *odd; });
    for (const Choice& choice : appearanceChoices()) {
        // Only these two show as chosen; none of the four icon buttons does.
        const bool expected = choice.object == QLatin1String("appearanceWell.light")
                              || choice.object == QLatin1String("themeWell.orchid");
        EXPECT_EQ(shownAsChosen(find(choice.object)), expected) << choice.object.toStdString();
    }
}

// The laid-out page as it is shown: the appearance pictures share the row's
// 245 points with 14 between them, 5 below the row's padding; the theme
// swatches share the page's width with 8 between them, 14 below the header.
TEST_F(SettingsPagesTest, AppearancePicturesAndSwatchesHaveTheirPlaceOnTheLaidOutPage)
{
    // Shown and exposed so the layouts have run and the geometry is final.
    SettingsView& view = open(QStringLiteral("Appearance"));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Each well's picture rectangle is mapped into view coordinates; a missing well gives an empty
    // rect, so the measures fail instead of dereferencing null.
    const auto pictures = [&](const char* prefix, std::initializer_list<const char*> values) {
        std::vector<QRectF> rects;
        for (const char* value : values) {
            auto* well = find<SettingsWell>(QLatin1String(prefix) + QLatin1String(value));
            rects.push_back(well ? well->pictureRect().translated(QPointF(well->mapTo(&view, QPoint()))) : QRectF());
        }
        return rects;
    };
    // Per row: the span from the first picture's left to the last one's right, the gap between
    // neighbours, the picture height, and the offset from the top of the container.
    const struct {
        const char* name;
        std::vector<QRectF> rects;
        qreal span, gap, height, top;
    } rows[] = {
        {"appearance", pictures("appearanceWell.", {"light", "dark", "system"}), 245, 14, 62, SettingsCard::rowPadding + 5},
        {"theme", pictures("themeWell.", {"native", "orchid", "glass", "ink"}),
         SettingsView::viewWidth - SettingsView::sidebarWidth - 2 * SettingsView::pagePadding, 8, 53, 14},
    };
    for (const auto& row : rows) {
        const qreal count = qreal(row.rects.size());
        // Equal widths fill what the gaps leave: for the appearance row, (245 − 2 × 14) / 3 ≈
        // 72.3; for the themes, (span − 3 × 8) / 4.
        const qreal width = (row.span - (count - 1) * row.gap) / count;
        // A tolerance of one point absorbs rounding of fractional widths; heights and tops must
        // match exactly.
        EXPECT_NEAR(row.rects.back().right() - row.rects.front().left(), row.span, 1) << row.name;
        for (std::size_t i = 0; i < row.rects.size(); ++i) {
            EXPECT_NEAR(row.rects[i].width(), width, 1) << row.name << " " << i;
            EXPECT_EQ(row.rects[i].height(), row.height) << row.name << " " << i;
            EXPECT_EQ(row.rects[i].top(), row.rects.front().top()) << row.name << " " << i;
            if (i > 0) {
                EXPECT_NEAR(row.rects[i].left() - row.rects[i - 1].right(), row.gap, 1) << row.name << " " << i;
            }
        }
    }
    // Measured from what holds them: the card's row, and the strip under the header.
    auto* appearanceWell = find<SettingsWell>(QStringLiteral("appearanceWell.light"));
    auto* themeWell = find<SettingsWell>(QStringLiteral("themeWell.native"));
    ASSERT_TRUE(appearanceWell && themeWell);
    // An appearance well sits two levels below the card's row, while a theme well's direct parent
    // is the strip.
    const QWidget* cardRow = appearanceWell->parentWidget()->parentWidget();
    const QWidget* themeStrip = themeWell->parentWidget();
    EXPECT_EQ(rows[0].rects.front().top() - cardRow->mapTo(&view, QPoint()).y(), rows[0].top);
    EXPECT_EQ(rows[1].rects.front().top() - themeStrip->mapTo(&view, QPoint()).y(), rows[1].top);
    // The strip begins where the sidebar ends, plus the page padding.
    EXPECT_EQ(rows[1].rects.front().left(), SettingsView::sidebarWidth + SettingsView::pagePadding);
}

TEST_F(SettingsPagesTest, ThemeRingsTakeTheAccentOfTheThemeInUse)
{
    // The theme is set before open, so the page is built with ink already in use.
    setPrefs([](Preferences& p) { p.theme = Theme::Ink; });
    open(QStringLiteral("Appearance"));
    const auto ring = [this](const QString& name) {
        auto* well = find<SettingsWell>(name);
        // A missing well yields a default stroke, so the checks fail instead of crashing.
        return well ? well->ringStroke(Surface::paletteFor(well)) : SettingsWell::RingStroke{};
    };
    // The selected theme's ring gets that theme's colour at width 2, and an unselected one is
    // fully transparent.
    EXPECT_EQ(ring(QStringLiteral("themeWell.ink")).color, colorFromHex(u"b78959"));
    EXPECT_EQ(ring(QStringLiteral("themeWell.ink")).width, 2);
    EXPECT_EQ(ring(QStringLiteral("themeWell.native")).color.alpha(), 0);

    // The click moves the ring on the open page: native takes its own colour, and ink's ring turns
    // transparent.
    QTest::mouseClick(find(QStringLiteral("themeWell.native")), Qt::LeftButton);
    EXPECT_EQ(ring(QStringLiteral("themeWell.native")).color, colorFromHex(u"3478ed"));
    EXPECT_EQ(ring(QStringLiteral("themeWell.ink")).color.alpha(), 0);
    // The appearance wells keep the fixed blue ring outside the picture, whatever the theme.
    EXPECT_EQ(ring(QStringLiteral("appearanceWell.system")).color, colorFromHex(u"087dff"));
    EXPECT_EQ(ring(QStringLiteral("appearanceWell.system")).width, 3);
}

TEST_F(SettingsPagesTest, FilledStyleIsDisabledForTheStackIconButKeepsItsValue)
{
    // With the default icon and filled on, the switch starts enabled and checked.
    setPrefs([](Preferences& p) { p.filled = true; });
    open(QStringLiteral("Appearance"));
    auto* filled = find<ToggleSwitch>(QStringLiteral("filledStyle"));
    ASSERT_NE(filled, nullptr);
    EXPECT_TRUE(filled->isEnabled());
    EXPECT_TRUE(filled->isChecked());

    // Choosing stack disables the switch but keeps it checked, and a click on the disabled switch
    // leaves the preference true.
    QTest::mouseClick(find(QStringLiteral("iconButton.stack")), Qt::LeftButton);
    EXPECT_FALSE(filled->isEnabled());
    EXPECT_TRUE(filled->isChecked());
    QTest::mouseClick(filled, Qt::LeftButton);
    EXPECT_TRUE(m_store->prefs().filled);

    // On copy the switch works again. The spy is created only after this point, so only the one
    // toggle is counted.
    QTest::mouseClick(find(QStringLiteral("iconButton.copy")), Qt::LeftButton);
    ASSERT_TRUE(filled->isEnabled());
    const QSignalSpy changes(m_store.get(), &Store::prefsChanged);
    QTest::mouseClick(filled, Qt::LeftButton);
    EXPECT_FALSE(m_store->prefs().filled);
    EXPECT_FALSE(filled->isChecked());
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(savedPrefs());
    // The toggle reaches the saved record too, not only the store.
    EXPECT_FALSE(savedPrefs()->filled);
}

TEST_F(SettingsPagesTest, HistoryPageFollowsPausingAndTheNumberOfClips)
{
    open(QStringLiteral("History"));
    auto* status = find<ThemedLabel>(QStringLiteral("captureStatus"));
    auto* count = find<ThemedLabel>(QStringLiteral("storedItems"));
    ASSERT_TRUE(status && count);
    const auto text = [](ThemedLabel* label) { return label->text(); };
    EXPECT_EQ(text(status), QStringLiteral("Active"));
    EXPECT_EQ(text(count), QStringLiteral("0"));

    // The status label changes on each preference change, with no reopening.
    setPrefs([](Preferences& p) { p.paused = true; });
    EXPECT_EQ(text(status), QStringLiteral("Paused"));
    setPrefs([](Preferences& p) { p.paused = false; });
    EXPECT_EQ(text(status), QStringLiteral("Active"));

    // Every clip counts, whatever the main window's search shows.
    append(QStringLiteral("one"));
    append(QStringLiteral("two"));
    // The query narrows the search, but the count still reads 2.
    m_store->setQuery(QStringLiteral("one"));
    EXPECT_EQ(text(count), QStringLiteral("2"));
}

TEST_F(SettingsPagesTest, ClearAsksFirstWithCancelAsTheDefault)
{
    // Two rounds, each on a fresh view: the first cancels and keeps its clip, and the second adds
    // another and confirms, so the store holds 2 and then none.
    for (const bool confirm : {false, true}) {
        append(QStringLiteral("kept unless cleared"));
        SettingsView& view = open(QStringLiteral("History"));
        QTest::mouseClick(find(QStringLiteral("clearHistory")), Qt::LeftButton);
        // The question is a sheet attached to the view's window.
        Sheet* sheet = Sheet::attached(view.window());
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(historyPage(view)->isConfirmingErase());
        ASSERT_EQ(sheet->buttons().size(), 2);
        // Cancel comes first and Clear second.
        QPushButton* cancel = sheet->buttons().at(0);
        QPushButton* clear = sheet->buttons().at(1);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(clear->text(), QStringLiteral("Clear history"));
        EXPECT_EQ(sheet->role(clear), Sheet::Role::destructive);
        // Cancel is both the default and the escape button, so neither Return nor Escape erases.
        EXPECT_EQ(sheet->defaultButton(), cancel);
        EXPECT_EQ(sheet->escapeButton(), cancel);
        // A second click does not stack a second question.
        QTest::mouseClick(find(QStringLiteral("clearHistory")), Qt::LeftButton);

        // Posted deferred deletions are delivered before the check, since the sheet's removal may
        // be waiting among them.
        QTest::mouseClick(confirm ? clear : cancel, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Sheet::attached(view.window()), nullptr);
        EXPECT_FALSE(historyPage(view)->isConfirmingErase());
        // Clips are empty exactly when the erase was confirmed, and the count label matches the
        // store either way.
        EXPECT_EQ(m_store->clips().empty(), confirm) << "confirm " << confirm;
        EXPECT_EQ(find<ThemedLabel>(QStringLiteral("storedItems"))->text(),
                  QString::number(m_store->clips().size()));
    }
}

TEST_F(SettingsPagesTest, ClearIsOfferedForAnEmptyHistoryToo)
{
    // Clear stays enabled with no clips and still asks before acting.
    SettingsView& view = open(QStringLiteral("History"));
    QAbstractButton* clear = find(QStringLiteral("clearHistory"));
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isEnabled());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_NE(Sheet::attached(view.window()), nullptr);
}

TEST(AboutTextTest, VersionFallsBackToOnePointZero)
{
    // An empty version string falls back; a given one is used as it is.
    EXPECT_EQ(AboutText::versionLine(QString()), QStringLiteral("Version 1.0 · December 11, 2026"));
    EXPECT_EQ(AboutText::versionLine(QStringLiteral("2.3.1")), QStringLiteral("Version 2.3.1 · December 11, 2026"));
}

TEST_F(SettingsPagesTest, AboutPageShowsTheApplicationVersion)
{
    // The application version is global to the process, so it is restored to keep later tests
    // unaffected.
    const QString before = QCoreApplication::applicationVersion();
    for (const QString& version : {QString(), QStringLiteral("4.2")}) {
        QCoreApplication::setApplicationVersion(version);
        open(QStringLiteral("About"));
        QWidget* line = find<QWidget>(QStringLiteral("aboutVersion"));
        ASSERT_NE(line, nullptr);
        // The version line is exposed as the widget's accessible name and must equal versionLine
        // for the same input.
        EXPECT_EQ(line->accessibleName(), AboutText::versionLine(version));
    }
    QCoreApplication::setApplicationVersion(before);
}

}  // namespace
}  // namespace tz
