/*
 * Tests the General page of the settings window against the fixture's store, shortcut manager and
 * login setting. Controls are found by object name and clicked, typed into or signalled, and each
 * test checks both the live objects and what was saved in the fixture's settings suite. open
 * builds and activates a fresh SettingsView; tests that check saved values call
 * makePersistentStore first, since that store saves its preferences and limit into the suite. The
 * history-limit helpers replace the field's whole text, then commit it with Return or by clicking
 * the page's padding. The view is destroyed in TearDown, before the fixture's store and manager.
 */
#include "QtPrinters.h"
#include "SettingsFixture.h"

#include "core/ClipCoding.h"
#include "core/TestClips.h"
#include "interface/InterfaceFont.h"
#include "interface/Palette.h"
#include "interface/PopUpButton.h"
#include "interface/ThemedLabel.h"
#include "platform/Defaults.h"
#include "settings/HistoryLimitField.h"
#include "settings/RecorderButton.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWell.h"
#include "settings/ShortcutCard.h"
#include "settings/ShortcutRecorder.h"
#include "settings/ToggleSwitch.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace tz {
namespace {

// The General page in a shown window, over a store that saves into the fixture's suite.
class GeneralPageTest : public SettingsFixture {
protected:
    // May be called more than once in a test; each call replaces the previous view with a new one
    // over the same objects.
    void open()
    {
        m_view = std::make_unique<SettingsView>(m_store.get(), m_shortcut.get(), m_login.get());
        m_view->show();
        m_view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    }
    void TearDown() override { m_view.reset(); }

    template <typename T>
    T* control(const char* name)
    {
        // Finds any descendant of the view by object name; a missing control is reported with its
        // name.
        auto* found = m_view->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    std::optional<Preferences> savedPrefs() const
    {
        // Reads the raw saved value, so the check sees what reached the suite and not the store's
        // copy in memory.
        const std::optional<QByteArray> data = m_defaults->data(QStringLiteral("preferences"));
        if (!data)
            return std::nullopt;
        return ClipCoding::decodePreferences(*data);
    }
    HistoryLimitField* field() { return control<HistoryLimitField>("historyLimit"); }
    void type(const QString& text)
    {
        // Selecting all and then inserting replaces the whole text as typing would, without
        // sending key events.
        field()->setFocus(Qt::MouseFocusReason);
        field()->selectAll();
        field()->insert(text);
    }
    void pressReturn() { QTest::keyClick(field(), Qt::Key_Return); }
    // A click on the page's background, in its padding.
    void leaveField()
    {
        // The point (8, 8) lies in the padding of the page's parent, away from every control, so
        // the click only moves focus off the field.
        QTest::mouseClick(m_view->page()->parentWidget(), Qt::LeftButton, {}, QPoint(8, 8));
        EXPECT_FALSE(field()->hasFocus());
    }

    std::unique_ptr<SettingsView> m_view;
};

TEST_F(GeneralPageTest, EveryPreferenceControlWritesThroughTheSetterEvenWhenUnchanged)
{
    makePersistentStore();
    open();
    const struct {
        const char* name;
        std::function<void()> act;
        std::function<bool(const Preferences&)> holds;
    } cases[] = {
        {"capture off", [&] { QTest::mouseClick(control<ToggleSwitch>("captureClipboard"), Qt::LeftButton); },
         [](const Preferences& p) { return p.paused; }},
        {"capture on", [&] { QTest::mouseClick(control<ToggleSwitch>("captureClipboard"), Qt::LeftButton); },
         [](const Preferences& p) { return !p.paused; }},
        {"previews off", [&] { QTest::mouseClick(control<ToggleSwitch>("showPreviews"), Qt::LeftButton); },
         [](const Preferences& p) { return !p.previews; }},
        {"preview left", [&] { QTest::mouseClick(control<SettingsWell>("layoutWell.left"), Qt::LeftButton); },
         [](const Preferences& p) { return !p.previewRight; }},
        {"preview left again", [&] { QTest::mouseClick(control<SettingsWell>("layoutWell.left"), Qt::LeftButton); },
         [](const Preferences& p) { return !p.previewRight; }},
        {"oldest first", [&] { emit control<PopUpButton>("historyOrder")->picked(false); },
         [](const Preferences& p) { return !p.newest; }},
    };
    for (const auto& c : cases) {
        // Removing the saved value before each case means it is there afterwards only if this
        // action wrote it, even when the value did not change, as in the second click on the left
        // well.
        m_defaults->remove(QStringLiteral("preferences"));
        // Exactly one prefsChanged per action, also when the action sets the value that is already
        // in force.
        QSignalSpy changed(m_store.get(), &Store::prefsChanged);
        c.act();
        EXPECT_EQ(changed.count(), 1) << c.name;
        EXPECT_TRUE(c.holds(m_store->prefs())) << c.name;
        const std::optional<Preferences> saved = savedPrefs();
        ASSERT_TRUE(saved.has_value()) << c.name;
        EXPECT_TRUE(c.holds(*saved)) << c.name;
    }
}

TEST_F(GeneralPageTest, ControlsFollowChangesMadeElsewhere)
{
    open();
    Preferences prefs = m_store->prefs();
    prefs.paused = true;
    prefs.previews = false;
    prefs.previewRight = false;
    prefs.newest = false;
    m_store->setPrefs(prefs);
    // The capture switch shows the opposite of paused: paused true leaves it off.
    EXPECT_FALSE(control<ToggleSwitch>("captureClipboard")->isChecked());
    EXPECT_FALSE(control<ToggleSwitch>("showPreviews")->isChecked());
    EXPECT_FALSE(control<SettingsWell>("layoutWell.right")->isSelected());
    EXPECT_TRUE(control<SettingsWell>("layoutWell.left")->isSelected());
    EXPECT_EQ(control<PopUpButton>("historyOrder")->currentTitle(), QStringLiteral("Oldest first"));
    prefs.newest = true;
    prefs.paused = false;
    m_store->setPrefs(prefs);
    EXPECT_TRUE(control<ToggleSwitch>("captureClipboard")->isChecked());
    EXPECT_EQ(control<PopUpButton>("historyOrder")->currentTitle(), QStringLiteral("Newest first"));
}

TEST_F(GeneralPageTest, TheLoginSwitchFollowsTheRealStatusAndShowsItsError)
{
    open();
    auto* launch = control<ToggleSwitch>("launchAtLogin");
    auto* error = control<QWidget>("loginError");
    EXPECT_FALSE(error->isVisible());
    QTest::mouseClick(launch, Qt::LeftButton);
    // With no failure set, the click changes the item and the switch follows it.
    EXPECT_TRUE(m_loginItem->enabled);
    EXPECT_TRUE(launch->isChecked());
    EXPECT_FALSE(error->isVisible());

    m_loginItem->failure = Failure::system(QStringLiteral("the autostart folder cannot be written."));
    // The click asks to disable; the item refuses and stays enabled.
    QTest::mouseClick(launch, Qt::LeftButton);
    // Still enabled: the switch shows what is, not what was asked.
    EXPECT_TRUE(launch->isChecked());
    EXPECT_TRUE(error->isVisible());
    // The login setting puts its own prefix before the item's reason.
    EXPECT_EQ(m_login->error(), QStringLiteral("Launch at login could not be changed: the autostart folder cannot be written."));

    m_loginItem->failure.reset();
    // With the failure cleared, the next click disables, and the error line hides.
    QTest::mouseClick(launch, Qt::LeftButton);
    EXPECT_FALSE(launch->isChecked());
    EXPECT_FALSE(error->isVisible());
}

TEST_F(GeneralPageTest, BadLimitsAreRefusedAndChangeNothing)
{
    makePersistentStore();
    m_store->setHistoryLimit(40);
    open();
    EXPECT_EQ(field()->text(), QStringLiteral("40"));
    // Out of range, negative, a non-ASCII digit, an exponent, empty, a number far too long for any
    // integer, digit grouping, zero, letters and a leading space.
    const QString cases[] = {QStringLiteral("1000001"), QStringLiteral("-1"), QString::fromUtf8("\u0663"),
                             QStringLiteral("1e3"), QString(), QString(10000, QLatin1Char('9')),
                             QStringLiteral("1,000"), QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral(" 5")};
    for (const QString& text : cases) {
        // Cleared each round, so the refusal message is set again by this entry and not left from
        // the one before.
        m_store->setMessage(QString());
        QSignalSpy limitChanged(m_store.get(), &Store::historyLimitChanged);
        type(text);
        pressReturn();
        // Only the first 20 characters are printed, which keeps the 10000-character case short in
        // failure output.
        EXPECT_EQ(m_store->historyLimit(), 40) << text.left(20).toStdString();
        EXPECT_EQ(limitChanged.count(), 0) << text.left(20).toStdString();
        EXPECT_EQ(m_defaults->integer(QStringLiteral("historyLimit")), 40);
        // The field goes back to the limit in force after a refusal.
        EXPECT_EQ(field()->text(), QStringLiteral("40"));
        EXPECT_EQ(m_store->message(), HistoryLimitField::invalidMessage);
    }
    // Leaving afterwards commits the restored text: valid, the same limit again.
    m_store->setMessage(QString());
    // The field now holds the restored 40; leaving commits it again, which clears the message and
    // keeps the limit.
    leaveField();
    EXPECT_EQ(m_store->historyLimit(), 40);
    EXPECT_TRUE(m_store->message().isEmpty());
}

TEST_F(GeneralPageTest, ReturnAndLeavingTheFieldCommitAValidLimit)
{
    makePersistentStore();
    for (int i = 0; i < 5; ++i)
        m_store->append(TestClips::textClip(QString::number(i)));
    open();
    // A new persistent store shows a limit of 50 here.
    EXPECT_EQ(field()->text(), QStringLiteral("50"));

    // 007 reads as 7, and the field keeps the text as typed.
    type(QStringLiteral("007"));
    pressReturn();
    EXPECT_EQ(m_store->historyLimit(), 7);
    EXPECT_EQ(field()->text(), QStringLiteral("007"));
    // Spied on only after the first commit, so the count covers leaving alone.
    QSignalSpy assigned(m_store.get(), &Store::historyLimitChanged);
    leaveField();
    // A second commit of the same limit; the text is left as typed.
    EXPECT_EQ(assigned.count(), 1);
    EXPECT_EQ(field()->text(), QStringLiteral("007"));

    type(QStringLiteral("3"));
    // A smaller limit cuts the history: of five clips with texts 0 to 4, three remain, with 2 at
    // the front, and the new limit is saved.
    leaveField();
    EXPECT_EQ(m_store->historyLimit(), 3);
    EXPECT_EQ(field()->text(), QStringLiteral("3"));
    ASSERT_EQ(m_store->clips().size(), 3u);
    EXPECT_EQ(m_store->clips().front().payloads.front().text(), QStringLiteral("2"));
    EXPECT_EQ(m_defaults->integer(QStringLiteral("historyLimit")), 3);
}

// What is typed never waits unseen: another window coming forward, the window
// closing or another tab commit the field as leaving it does; a refused text
// shows the refusal and the limit in force.
TEST_F(GeneralPageTest, ATypedLimitIsCommittedWhenTheWindowIsLeftOrClosed)
{
    makePersistentStore();
    QWidget other;
    other.resize(100, 100);
    const struct {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"another window",
         [&] {
             other.show();
             other.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
         }},
        {"window closed", [&] { m_view->close(); }},
        {"another tab", [&] { QTest::mouseClick(control<QAbstractButton>("settingsTab.History"), Qt::LeftButton); }},
    };
    for (const auto& way : ways) {
        for (const char* typed : {"200", "abc"}) {
            // Only 200 is a valid entry; abc must be refused, leaving 50 in force.
            const bool valid = QByteArray(typed) == "200";
            const std::string name = std::string(way.name) + " after " + typed;
            // Limit and message are reset each round, since the previous round changed one of
            // them.
            m_store->setHistoryLimit(50);
            m_store->setMessage(QString());
            // A new view each round, because one way of leaving closes the window.
            open();
            type(QString::fromLatin1(typed));
            // Closing the view can delete the field, so it is held by a guarded pointer and its
            // text is checked only while it still exists.
            QPointer<HistoryLimitField> typedInto = field();
            way.leave();
            // Hidden again so the next round's view can become active.
            other.hide();
            EXPECT_EQ(m_store->historyLimit(), valid ? 200 : 50) << name;
            EXPECT_EQ(m_defaults->integer(QStringLiteral("historyLimit")), valid ? 200 : 50) << name;
            EXPECT_EQ(m_store->message(), valid ? QString() : HistoryLimitField::invalidMessage) << name;
            if (typedInto) {
                EXPECT_EQ(typedInto->text(), QString::number(*m_store->historyLimit())) << name;
            }
        }
    }
}

// The autostart folder's message is longer than the row is wide: it wraps, and
// the card grows to hold every line.
TEST_F(GeneralPageTest, ALongLoginErrorWrapsAndTheCardMakesRoomForIt)
{
    open();
    m_loginItem->failure = Failure::system(QStringLiteral("the folder /home/someone/.config/autostart could not be made."));
    QTest::mouseClick(control<ToggleSwitch>("launchAtLogin"), Qt::LeftButton);
    // Lets queued layout work arrive before anything is measured.
    settle();
    auto* text = control<ThemedLabel>("loginErrorText");
    ASSERT_TRUE(text->isVisible());
    const QFontMetricsF metrics(text->font());
    // The message is wider than the label, so it must wrap to fit.
    ASSERT_GT(metrics.horizontalAdvance(text->text()), text->width());
    // A very tall bounding box gives the wrapped text's full height at the label's width.
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, text->width(), 1e6), Qt::TextWordWrap, text->text());
    EXPECT_GE(text->height(), int(needed.height()));
    // More than one and a half line heights means at least two lines.
    EXPECT_GT(needed.height(), 1.5 * metrics.height());
    // Inside the STARTUP card's body, clear of the WORKSPACE header below it.
    auto* card = qobject_cast<SettingsCard*>(control<QWidget>("loginError")->parentWidget());
    ASSERT_TRUE(card);
    const QRect textInCard(text->mapTo(card, QPoint()), text->size());
    // The label sits inside the card's body, so the card grew to hold every line.
    EXPECT_TRUE(card->bodyRect().contains(textInCard));
}

// A screen reader meets the picker as a combo box named by its row, its value
// the choice shown; and it has the row's 12-point text.
TEST_F(GeneralPageTest, TheHistoryOrderPickerTellsItsNameAndValueAndHasTheRowsTextSize)
{
    open();
    auto* order = control<PopUpButton>("historyOrder");
    // The accessible interface a screen reader would query for the picker.
    QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(order);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->role(), QAccessible::ComboBox);
    for (const bool newest : {false, true}) {
        Preferences prefs = m_store->prefs();
        prefs.newest = newest;
        // Both choices are set through the store, and the picker's title and accessible value must
        // follow each one.
        m_store->setPrefs(prefs);
        const QString shown = newest ? QStringLiteral("Newest first") : QStringLiteral("Oldest first");
        EXPECT_EQ(order->currentTitle(), shown);
        EXPECT_EQ(picker->text(QAccessible::Name), QStringLiteral("History order"));
        EXPECT_EQ(picker->text(QAccessible::Value), shown);
    }
    // The same 12-point font as the row text, and tall enough for a line in it.
    EXPECT_EQ(order->font(), InterfaceFont::font(12));
    EXPECT_GE(order->height(), QFontMetrics(order->font()).height());
}

TEST_F(GeneralPageTest, ALimitChangedElsewhereShowsUnlessTheUserIsTyping)
{
    open();
    m_store->setHistoryLimit(120);
    EXPECT_EQ(field()->text(), QStringLiteral("120"));
    // Typing leaves the field focused with text not yet committed.
    type(QStringLiteral("9"));
    // A change made elsewhere while the user is typing does not overwrite the text.
    m_store->setHistoryLimit(130);
    EXPECT_EQ(field()->text(), QStringLiteral("9"));
}

TEST_F(GeneralPageTest, WithoutALimitTheFieldShowsFiftyAndEmptiesOnABadEntry)
{
    // The fixture's transient store starts without a limit.
    ASSERT_FALSE(m_store->historyLimit().has_value());
    open();
    EXPECT_EQ(field()->text(), QStringLiteral("50"));
    EXPECT_EQ(field()->width(), HistoryLimitField::fieldWidth);
    EXPECT_TRUE(field()->alignment() & Qt::AlignRight);
    // A bad entry empties the field instead of restoring a limit, since none is in force.
    type(QStringLiteral("many"));
    pressReturn();
    EXPECT_EQ(field()->text(), QString());
    EXPECT_FALSE(m_store->historyLimit().has_value());
}

// A store without a limit keeps its whole history (its settings file could not be
// used): passing through the field sets nothing; a number typed there does.
TEST_F(GeneralPageTest, WithoutALimitOnlyATypedNumberSetsOne)
{
    ASSERT_FALSE(m_store->historyLimit().has_value());
    for (int i = 0; i < 60; ++i)
        m_store->append(TestClips::textClip(QString::number(i)));
    open();
    // Focus arriving and leaving with nothing typed must not commit the 50 that is only shown.
    field()->setFocus(Qt::TabFocusReason);
    leaveField();
    EXPECT_FALSE(m_store->historyLimit().has_value());
    EXPECT_EQ(m_store->clips().size(), 60u);
    EXPECT_EQ(field()->text(), QStringLiteral("50"));

    // Typing the same 50 does commit it, and the 60 clips are cut to 50.
    type(QStringLiteral("50"));
    leaveField();
    EXPECT_EQ(m_store->historyLimit(), 50);
    EXPECT_EQ(m_store->clips().size(), 50u);
}

TEST_F(GeneralPageTest, TheShortcutCardShowsWhatTheManagerHolds)
{
    open();
    auto* cancel = control<QAbstractButton>("shortcutCancel");
    auto* clear = control<QAbstractButton>("shortcutClear");
    auto* card = m_view->findChild<ShortcutCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->recorder()->size(), QSize(145, 30));
    // Whether the message line shows, whether Cancel shows, and whether Clear is enabled.
    const auto state = [&] {
        return std::tuple(card->messageLine()->isVisible(), cancel->isVisible(), clear->isEnabled());
    };
    // Idle with the standard binding.
    EXPECT_EQ(state(), std::tuple(false, false, true));
    m_shortcut->clear();
    // With no binding, Clear is disabled.
    EXPECT_EQ(state(), std::tuple(false, false, false));
    m_shortcut->setRecording(true);
    // Recording shows the hint line and Cancel, and enables Clear even without a binding.
    EXPECT_EQ(state(), std::tuple(true, true, true));
    EXPECT_EQ(card->messageText(), ShortcutCard::hintText);
    m_shortcut->setFeedback(QStringLiteral("Use Ctrl, Alt or Super with a supported key."));
    EXPECT_EQ(card->messageText(), QStringLiteral("Use Ctrl, Alt or Super with a supported key."));
    // Cancel ends recording, and the card goes back to the idle state with no binding.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(m_shortcut->isRecording());
    EXPECT_EQ(state(), std::tuple(false, false, false));

    // The recorder's text follows the card into the dark.
    Preferences prefs = m_store->prefs();
    prefs.appearance = Appearance::Dark;
    m_store->setPrefs(prefs);
    EXPECT_TRUE(card->recorder()->button()->styleSheet().contains(QStringLiteral("#fff2f0fa")))
        << card->recorder()->button()->styleSheet().toStdString();

    for (const bool dark : {false, true}) {
        // An empty message and a non-empty one get different colours, each depending on the
        // appearance.
        EXPECT_EQ(ShortcutCard::messageColor(QString(), dark).rgb(), dark ? 0xffa9a6bbu : 0xff767585u);
        EXPECT_EQ(ShortcutCard::messageColor(QStringLiteral("x"), dark).rgb(), dark ? 0xffff453au : 0xffff3b30u);
    }
}

TEST_F(GeneralPageTest, ClearAndResetChangeTheShortcutThroughTheManager)
{
    open();
    m_shortcut->setRecording(true);
    // Clear during recording drops the binding, ends recording, leaves no registration and saves
    // that the shortcut was cleared.
    QTest::mouseClick(control<QAbstractButton>("shortcutClear"), Qt::LeftButton);
    EXPECT_FALSE(m_shortcut->binding().has_value());
    EXPECT_FALSE(m_shortcut->isRecording());
    EXPECT_EQ(m_hotKeys->registrationCount(), 0u);
    EXPECT_EQ(m_defaults->boolean(QStringLiteral("shortcutCleared")), true);

    QTest::mouseClick(control<QAbstractButton>("shortcutReset"), Qt::LeftButton);
    EXPECT_EQ(m_shortcut->binding(), KeyBinding::standard());
    // Reset brings back the standard binding and registers its pair.
    EXPECT_TRUE(m_hotKeys->registeredID(9, 0x900).has_value());

    // Refused by the desktop: the old shortcut stays and the line says so.
    m_shortcut->replace(KeyBinding{40, 0x900, QStringLiteral("K")});
    // The standard pair is now held elsewhere, so the next reset cannot register it.
    m_hotKeys->holdElsewhere(9, 0x900);
    QTest::mouseClick(control<QAbstractButton>("shortcutReset"), Qt::LeftButton);
    EXPECT_EQ(m_shortcut->binding(), (KeyBinding{40, 0x900, QStringLiteral("K")}));
    EXPECT_EQ(m_view->findChild<ShortcutCard*>()->messageText(), ShortcutManager::unavailableText);
    EXPECT_TRUE(m_view->findChild<ShortcutCard*>()->messageLine()->isVisible());
}

TEST_F(GeneralPageTest, TheShortcutCardSaysWhileAnotherProgramHoldsTheShortcut)
{
    // Held before the manager is built, so its first registration of the standard binding is
    // refused.
    m_hotKeys->holdElsewhere(9, 0x900);
    // Replaces the fixture's manager with one built while the pair is held.
    m_shortcut = std::make_unique<ShortcutManager>(m_defaults, true, m_hotKeys);
    m_shortcut->setFeedback(QString());  // as once the settings window has been closed
    open();
    auto* card = m_view->findChild<ShortcutCard*>();
    ASSERT_NE(card, nullptr);
    // With the feedback empty, the card still says it is waiting for the shortcut.
    EXPECT_EQ(card->messageText(), ShortcutCard::waitingText);
    EXPECT_TRUE(card->messageLine()->isVisible());
    m_hotKeys->releaseElsewhere(9, 0x900);
    // Once the pair is released, retrying registers it and the message line hides.
    EXPECT_TRUE(m_shortcut->retry());
    EXPECT_FALSE(card->messageLine()->isVisible());
}

TEST_F(GeneralPageTest, LayoutWellsDrawTheShelvesOnTheirSidesAndRingTheChosenOne)
{
    Preferences prefs = m_store->prefs();
    prefs.theme = Theme::Ink;
    prefs.appearance = Appearance::Light;
    // A fixed theme and appearance make the palette's accent colour known, so it can be matched
    // pixel by pixel.
    m_store->setPrefs(prefs);
    open();
    const Palette palette{Theme::Ink, false};
    for (const char* name : {"layoutWell.right", "layoutWell.left"}) {
        auto* well = control<SettingsWell>(name);
        // The whole view is rendered, then cropped to the well's area in view coordinates.
        const QImage image = render(*m_view).copy(QRect(well->mapTo(m_view.get(), QPoint()), well->size()));
        const QRectF picture = well->pictureRect();
        // The accent line sits in the middle box only, whichever side the shelves take.
        int accentLeft = image.width(), accentRight = -1;
        // Scans every row above the picture's bottom for pixels of exactly the accent colour and
        // keeps the leftmost and rightmost ones.
        for (int y = 0; y < int(picture.bottom()); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).rgb() == palette.accent().rgb()) {
                    accentLeft = std::min(accentLeft, x);
                    accentRight = std::max(accentRight, x);
                }
        ASSERT_GE(accentRight, accentLeft) << name << ": no accent line";
        // The accent line lies at least 4 inside a 45-wide span centred on the picture.
        EXPECT_GE(accentLeft, picture.center().x() - 22.5 + 4) << name;
        EXPECT_LE(accentRight, picture.center().x() + 22.5 - 4) << name;
        // The chosen well (the preview on the right) has the blue ring 3 outside its picture.
        const QColor ring = image.pixelColor(int(picture.center().x()), int(picture.top() - 3));
        // Only the well that is chosen has the exact ring colour at that point.
        EXPECT_EQ(ring.rgb() == QColor(0x08, 0x7d, 0xff).rgb(), QLatin1String(name) == QLatin1String("layoutWell.right"))
            << name;
    }
}

}  // namespace
}  // namespace tz
