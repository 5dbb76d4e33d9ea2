/*
 * Exercises the shell's application delegate through a fixture that runs it on scratch services
 * and in-process hot keys. The areas covered are window placement and how it is remembered, hiding
 * and showing the window set with the activation policy switching between Regular and Accessory,
 * the purge confirmation sheet, the status menu and icon, the main window's command keys, the
 * global shortcut, the settings window's lifecycle, restyling, recovery from bad saved settings,
 * quitting during the history load, and login errors. Most tests call launch() first. A test that
 * calls it again relaunches over the same defaults suite and scratch folder, which is how
 * remembered state is checked. The helpers either deliver synthetic input or sample what a window
 * or icon actually renders.
 */
#include "DelegateFixture.h"
#include "QtPrinters.h"
#include "ShellPrinters.h"
#include "core/ClipCoding.h"
#include "core/TestClips.h"
#include "core/Store.h"
#include "interface/Sheet.h"
#include "interface/Surface.h"
#include "interface/ThemedLabel.h"
#include "interface/WindowButton.h"
#include "platform/Application.h"
#include "platform/Defaults.h"
#include "platform/DisplayIdentity.h"
#include "platform/HotKeyInProcess.h"
#include "platform/LoginSetting.h"
#include "platform/ShortcutManager.h"
#include "settings/SettingsWindow.h"
#include "shell/AppDelegate.h"
#include "shell/QuickLookController.h"
#include "shell/StatusIcon.h"
#include "shell/StatusItem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tz {
namespace {

using TestClips::textClip;

// Delivers only a key press, with no release, straight to the widget through sendEvent. Nothing
// passes through the window system, so application shortcuts never see these keys.
void sendKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

// Uses the same point as both the local and the window position. The button that changes is always
// the left one, and `buttons` gives the state held after the event, so releases pass Qt::NoButton.
void sendMouse(QWidget* window, QEvent::Type type, QPointF local, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QPointF global = window->mapToGlobal(local);
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

// A delegate on scratch services with hot keys in process. The offscreen
// screens are A (1440×900, primary) and B to its right (two-screens.json).
class AppDelegateTest : public ::testing::Test, protected DelegateFixture {
protected:
    // Every test gets a fresh delegate over its own defaults suite, which the fixture names with
    // this prefix.
    AppDelegateTest() : DelegateFixture("Shell.") {}

    // Passes the test's in-process hot keys, so shortcut registration and presses can be driven
    // and counted from the test.
    void launch(Store::Mode mode = Store::Mode::Transient) { DelegateFixture::launch(mode, hotKeys); }

    ClipWindow& main() const { return *delegate->mainWindow(); }
    Store& store() const { return delegate->store(); }
    // Holds only when the main window, the stack shelf and the preview shelf are all hidden.
    bool windowSetHidden() const
    {
        return !main().isVisible() && !delegate->stackShelf()->isVisible() && !delegate->previewShelf()->isVisible();
    }

    std::shared_ptr<HotKeyInProcess> hotKeys = std::make_shared<HotKeyInProcess>();
};

TEST_F(AppDelegateTest, FirstLaunchPlacesTheWindowOnTheScreenUnderThePointerAndRemembersIt)
{
    // Places the pointer on screen B, which starts to the right of A's 1440 pixels. It goes back
    // to (0, 0) at the end so later tests start on A.
    QCursor::setPos(2000, 500);
    launch();
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(Application::activationPolicy(), ActivationPolicy::Regular);
    // Screen B spans y-up -180…900: centred, 54 below its top.
    EXPECT_EQ(main().frame(), ScreenRect(2162, 286, 476, 560));
    // The first launch stores a position for the current display configuration straight away, with
    // no need to move the window.
    EXPECT_TRUE(delegate->placement().hasPosition(DisplayConfiguration::current(*DisplayIdentity::system())));
    EXPECT_TRUE(delegate->statusItem() != nullptr);
    EXPECT_FALSE(delegate->stackShelf()->isVisible());
    QCursor::setPos(0, 0);
}

TEST_F(AppDelegateTest, HeaderDragMovesTheWindowAndTheNextLaunchRestoresIt)
{
    launch();
    const ScreenRect first = main().frame();
    // Presses beside the band reach the controls there, not the drag.
    sendMouse(&main(), QEvent::MouseButtonPress, {30, 20});
    sendMouse(&main(), QEvent::MouseMove, {130, 70});
    sendMouse(&main(), QEvent::MouseButtonRelease, {130, 70}, Qt::NoButton);
    // The frame is unchanged because the press at x 30 lies outside the drag band.
    EXPECT_EQ(main().frame(), first);

    sendMouse(&main(), QEvent::MouseButtonPress, {200, 20});
    sendMouse(&main(), QEvent::MouseMove, {300, 60});
    sendMouse(&main(), QEvent::MouseButtonRelease, {300, 60}, Qt::NoButton);
    // The pointer moved 100 right and 40 down in window coordinates. The frame is y-up, so the
    // translation is (100, −40).
    const ScreenRect dragged = first.translated(100, -40);
    EXPECT_EQ(main().frame(), dragged);

    // Relaunching over the same defaults suite must restore the dragged frame rather than centring
    // the window again.
    launch();
    EXPECT_EQ(main().frame(), dragged);
}

TEST_F(AppDelegateTest, CorruptRememberedPositionsFallBackToTheFirstUsePosition)
{
    // Stores a readable entry that carries no usable position.
    Defaults::suite(suiteName)->setData(WindowPlacement::defaultsKey, QByteArrayLiteral("{\"v1|x\":{\"origin\":1}}"));
    launch();
    EXPECT_TRUE(main().isVisible());
    // This is the first-use frame on screen A. x = (1440 − 476) / 2 = 482. y is the lower edge in
    // y-up coordinates, 900 − 54 − 560 = 286, the same 54-below-the-top placement used on screen
    // B.
    EXPECT_EQ(main().frame(), ScreenRect(482, 286, 476, 560));
    // Exactly one remembered position is left after the launch.
    EXPECT_EQ(WindowPlacement(Defaults::suite(suiteName)).positions().size(), 1u);
}

TEST_F(AppDelegateTest, EscapeAndCloseHideTheWindowSetUnlessAnAlertIsUp)
{
    launch();
    store().setClips({textClip(QStringLiteral("one"))});
    // Toggling the only clip brings up the stack shelf, so Escape has a second window of the set
    // to hide.
    store().toggle(store().clips().front(), false);
    ASSERT_TRUE(delegate->stackShelf()->isVisible());

    sendKey(&main(), Qt::Key_Escape);
    EXPECT_TRUE(windowSetHidden());
    // With every window of the set hidden, the application gives up its Regular policy.
    EXPECT_EQ(Application::activationPolicy(), ActivationPolicy::Accessory);

    // Clicking the status item brings back the whole set, shelf included.
    delegate->statusItem()->click(false);
    EXPECT_TRUE(main().isVisible());
    EXPECT_TRUE(delegate->stackShelf()->isVisible());
    delegate->confirmPurgeAll();
    ASSERT_TRUE(delegate->purgeSheet());
    // While the purge sheet is up, Escape does not hide the window.
    sendKey(&main(), Qt::Key_Escape);
    EXPECT_TRUE(main().isVisible());

    delegate->purgeSheet()->dismiss();
    // close() reports false because the close is turned into a hide of the whole set.
    EXPECT_FALSE(main().close());
    EXPECT_TRUE(windowSetHidden());
}

TEST_F(AppDelegateTest, PurgeAllAsksFirstAndOnlyThePurgeButtonErases)
{
    launch();
    delegate->confirmPurgeAll();
    // With no clips, confirmPurgeAll shows nothing at all.
    EXPECT_FALSE(delegate->purgeSheet()) << "no sheet for an empty history";

    store().setClips({textClip(QStringLiteral("one")), textClip(QStringLiteral("two"))});
    main().activateWindow();
    // QTest::keyClick on the window handle only drives shortcuts and focus when the window is
    // active, so the test waits for activation.
    ASSERT_TRUE(waitUntil([&] { return main().isActiveWindow(); }));
    // Keys as the window system delivers them, shortcuts included.
    const auto key = [&](int code) { QTest::keyClick(main().windowHandle(), Qt::Key(code)); };
    const QWidget* content = main().content()->findChild<Surface*>()->content();

    // Runs once with Return and once with Escape. In both runs focus ends up on the second button
    // before the key is pressed.
    for (const int answer : {Qt::Key_Return, Qt::Key_Escape}) {
        delegate->confirmPurgeAll();
        Sheet* sheet = delegate->purgeSheet();
        ASSERT_TRUE(sheet && sheet->isVisible());
        EXPECT_FALSE(sheet->isWindow()) << "drawn inside the main window's card";
        EXPECT_EQ(sheet->window(), &main());
        EXPECT_FALSE(content->isEnabled()) << "the content under the sheet takes no input";
        // The first button, which cancels, takes focus when the sheet opens.
        EXPECT_EQ(QApplication::focusWidget(), sheet->buttons().value(0));
        delegate->confirmPurgeAll();
        // Asking again while the sheet is up reuses the same sheet and does not stack a second
        // one.
        EXPECT_EQ(delegate->purgeSheet(), sheet) << "a second request while the sheet is up";
        // Tab goes round the sheet's two buttons only.
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), sheet->buttons().value(1));
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), sheet->buttons().value(0));

        // A third Tab moves focus to the purge button. The next expectation shows that even from
        // there Return and Escape cancel.
        key(Qt::Key_Tab);
        key(answer);
        // The sheet goes away asynchronously, so the test waits before checking that nothing was
        // erased.
        ASSERT_TRUE(waitUntil([&] { return !delegate->purgeSheet(); })) << answer;
        EXPECT_EQ(store().clips().size(), 2u) << "Return and Escape choose Cancel, even from Purge all: " << answer;
        EXPECT_TRUE(main().isVisible());
        EXPECT_TRUE(content->isEnabled());
    }

    delegate->confirmPurgeAll();
    // Only an explicit click on the second button erases. Afterwards no sheet stays attached to
    // the main window.
    delegate->purgeSheet()->buttons().value(1)->click();
    EXPECT_TRUE(store().clips().empty());
    EXPECT_EQ(Sheet::attached(&main()), nullptr);
}

TEST_F(AppDelegateTest, StatusMenuIsBuiltFromTheCurrentState)
{
    launch();
    // Separators are written as "-" so the whole menu layout can be compared as a single list.
    const auto titles = [](const QMenu& menu) {
        QStringList list;
        for (const QAction* action : menu.actions())
            list << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return list;
    };
    // The menu is fetched again after every state change below because it is built from the
    // current state each time.
    auto menu = delegate->statusItem()->menu();
    EXPECT_EQ(titles(*menu), QStringList({"Open Tezmorin", "Pause capture", "-", "Settings…", "Launch at login", "-",
                                          "How to use", "Quit Tezmorin"}));
    // Index 4 is the "Launch at login" item and index 1 is the pause/resume item, as the title
    // list above shows.
    EXPECT_FALSE(menu->actions()[4]->isChecked());
    EXPECT_EQ(delegate->statusItem()->toolTip(), QStringLiteral("Tezmorin"));

    delegate->pause();
    // Enables login through the fixture's login service directly, so the menu must pick up state
    // it did not set itself.
    ASSERT_TRUE(login->enable());
    menu = delegate->statusItem()->menu();
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Resume capture"));
    EXPECT_TRUE(menu->actions()[4]->isChecked());
    EXPECT_EQ(delegate->statusItem()->toolTip(), QStringLiteral("Tezmorin · Paused"));

    // Triggering the checked login item turns login off and unregisters the item.
    menu->actions()[4]->trigger();
    EXPECT_FALSE(delegate->login().isEnabled());
    EXPECT_EQ(login->status(), LoginItemStatus::NotRegistered);
}

double luminance(QColor c)
{
    // Linearises an sRGB channel and weights the three channels into relative luminance. For a
    // 0x20 grey each channel is 32/255 ≈ 0.125, giving a luminance of about 0.0144.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The strongest contrast between the icon, laid on a panel, and the panel.
double contrastOn(const QIcon& icon, QColor panel)
{
    QImage image(22, 22, QImage::Format_RGB32);
    image.fill(panel);
    QPainter(&image).drawPixmap(0, 0, icon.pixmap(22));
    // A ratio of 1 is the lowest possible (a colour against itself), so it serves as the starting
    // maximum. White on the 0x20 grey gives 1.05 / 0.0644 ≈ 16.3, and black on it about 1.3.
    double best = 1;
    const double back = luminance(panel);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double l = luminance(image.pixelColor(x, y));
            // Each pixel's ratio puts the lighter of the pair on top, so the result is the same
            // whichever side is brighter.
            best = std::max(best, (std::max(l, back) + 0.05) / (std::min(l, back) + 0.05));
        }
    return best;
}

bool holdsColour(const QIcon& icon, QColor colour)
{
    // Renders at 32 pixels, a different size from the contrast check.
    const QImage image = icon.pixmap(32).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255 && QColor(image.pixel(x, y)) == colour)
                return true;
    return false;
}

// The tray draws no template images: the icon is ours, in the desktop's text
// colour with a halo, and reads on dark and light panels alike.
TEST_F(AppDelegateTest, StatusIconReadsOnDarkAndLightPanels)
{
    const QPalette original = QApplication::palette();
    launch();
    // Black text on the dark panel and white text on the light panel would fall short alone. The
    // required ratio of 3 there has to come from the halo pixels.
    for (const QColor text : {QColor(Qt::black), QColor(Qt::white)}) {
        SCOPED_TRACE(text.name().toStdString());
        QPalette palette = original;
        palette.setColor(QPalette::WindowText, text);
        QApplication::setPalette(palette);
        const QIcon icon = delegate->statusItem()->icon();
        EXPECT_TRUE(holdsColour(icon, text));
        for (const QColor panel : {QColor(0x20, 0x20, 0x20), QColor(0xf0, 0xf0, 0xf0)})
            EXPECT_GE(contrastOn(icon, panel), 3.0) << panel.name().toStdString();
    }
    // Restores the application palette so later tests do not inherit the changed text colour.
    QApplication::setPalette(original);
}

TEST_F(AppDelegateTest, LoginProblemsReachTheBanner)
{
    launch();
    // A file where the autostart folder should be.
    QFile blocker(scratch.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    delegate->toggleLogin();
    EXPECT_TRUE(store().message().startsWith(QStringLiteral("Launch at login could not be changed: ")));
    // After the failure the login state stays off and the error reaches the store's banner
    // message.
    EXPECT_FALSE(delegate->login().isEnabled());
}

// Linux has no menu bar: the application and Help commands are the main window's keys.
TEST_F(AppDelegateTest, MenuCommandsAreKeysOfTheMainWindow)
{
    launch();
    QStringList keys;
    QAction* help = nullptr;
    for (QAction* action : main().actions()) {
        keys << action->text() + QLatin1Char(' ') + action->shortcut().toString();
        // The help command is found by its F1 key rather than by its title.
        if (action->shortcut() == QKeySequence(Qt::Key_F1))
            help = action;
    }
    // The actions are listed in the order they were added to the main window, each as title and
    // shortcut.
    EXPECT_EQ(keys, (QStringList{"Settings… Ctrl+,", "Hide Tezmorin Ctrl+H", "Quit Tezmorin Ctrl+Q", "How to use F1"}));
    ASSERT_TRUE(help);
    QString shown;
    bool ownWindow = false;
    // The zero timer runs once events are processed while trigger() shows the alert. It records
    // the alert and clicks its first button so the alert closes. If no modal widget is up, `shown`
    // stays empty and the expectation below fails.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* alert = modal ? modal->findChild<Sheet*>() : nullptr) {
            shown = alert->message();
            // Holds only when the modal widget holding the alert is a window other than the main
            // window.
            ownWindow = modal != &main() && alert->isVisible();
            alert->buttons().value(0)->click();
        }
    });
    help->trigger();
    EXPECT_EQ(shown, QStringLiteral("How to use Tezmorin"));
    EXPECT_TRUE(ownWindow) << "the help alert is a themed window of its own";
}

TEST(StatusIconTest, ChoosesTheSymbolForTheIconPreference)
{
    const struct {
        const char* icon;
        bool filled;
        const char* symbol;
    } cases[] = {
        {"copy", false, "doc.on.doc"},    {"copy", true, "doc.on.doc.fill"},   {"stack", true, "square.3.layers.3d"},
        {"stack", false, "square.3.layers.3d"}, {"clipboard", true, "clipboard.fill"}, {"anything", false, "clipboard"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusIcon::symbolName(QLatin1String(c.icon), c.filled), QLatin1String(c.symbol)) << c.icon;
    Preferences prefs;
    // Every preference, unknown ones included, must still yield a drawable image.
    for (const char* icon : {"feather", "copy", "stack", "clipboard", "unknown"}) {
        prefs.icon = QLatin1String(icon);
        EXPECT_FALSE(StatusIcon::image(prefs, Qt::black).isNull()) << icon;
    }
}

}  // namespace
}  // namespace tz

namespace tz {
namespace {

// The first action of the status menu is the open item, whose shortcut mirrors the global binding.
QAction* openItem(QMenu& menu) { return menu.actions().value(0); }

TEST_F(AppDelegateTest, TheGlobalShortcutOpensTheWindowAndShowsInTheStatusMenu)
{
    launch();
    // An empty banner after launch shows the default shortcut was registered.
    EXPECT_TRUE(store().message().isEmpty());
    delegate->hide();
    // This is the same code and modifier pair that another test blocks to make registration fail,
    // so it is the binding registered at launch.
    hotKeys->press(9, 0x900);
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(Application::activationPolicy(), ActivationPolicy::Regular);
    // Presses as fast as key repeat show the one window again, nothing more.
    for (int i = 0; i < 20; ++i)
        hotKeys->press(9, 0x900);
    // Repeated presses only show the window again. The shortcut is registered once and never
    // again.
    EXPECT_EQ(hotKeys->registrationCount(), 1u);

    auto menu = delegate->statusItem()->menu();
    EXPECT_EQ(openItem(*menu)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    // Replacing the binding re-registers it, and the freshly built menu shows the new one as
    // Meta+Shift+K.
    delegate->shortcut().replace({40, 0x1200, QStringLiteral("K")});
    menu = delegate->statusItem()->menu();
    EXPECT_EQ(openItem(*menu)->shortcut(), QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_K));
    delegate->shortcut().clear();
    menu = delegate->statusItem()->menu();
    // Clearing the binding leaves the open item with no shortcut shown.
    EXPECT_TRUE(openItem(*menu)->shortcut().isEmpty());
}

TEST_F(AppDelegateTest, EscapeIsNotTakenWhileTheShortcutIsRecording)
{
    launch();
    delegate->shortcut().setRecording(true);
    // While recording, Escape is left for the recorder and the window stays up.
    sendKey(&main(), Qt::Key_Escape);
    EXPECT_TRUE(main().isVisible());
    delegate->shortcut().setRecording(false);
    sendKey(&main(), Qt::Key_Escape);
    EXPECT_FALSE(main().isVisible());
}

TEST_F(AppDelegateTest, AShortcutHeldByAnotherProgramIsReportedInTheBanner)
{
    // Another program holds the default combination before launch, so registration fails.
    hotKeys->holdElsewhere(9, 0x900);
    launch();
    EXPECT_EQ(store().message(), QStringLiteral("Shortcut unavailable. Choose another combination."));
    EXPECT_TRUE(main().isVisible());
    delegate->hide();
    hotKeys->press(9, 0x900);
    // The press does nothing because the delegate holds no registration.
    EXPECT_FALSE(main().isVisible());
}


QAction* actionTitled(const QList<QAction*>& actions, const QString& title)
{
    // Performs a linear search on the exact text and returns nullptr when no action matches.
    const auto found = std::find_if(actions.begin(), actions.end(), [&](QAction* a) { return a->text() == title; });
    return found == actions.end() ? nullptr : *found;
}

// The colour a window shows at `point` (logical pixels), drawn now.
QColor shownAt(QWidget& window, QPoint point)
{
    const QImage image = window.grab().toImage();
    // grab() renders in device pixels, so the logical point is scaled by the image's ratio before
    // sampling.
    return image.pixelColor(point * image.devicePixelRatio());
}

TEST_F(AppDelegateTest, SettingsOpensOneKeptCentredWindowFromEachOfItsThreeRoads)
{
    launch();
    EXPECT_EQ(delegate->settingsWindow(), nullptr);
    QAbstractButton* header = nullptr;
    for (QAbstractButton* button : main().findChildren<QAbstractButton*>())
        if (button->accessibleName() == QLatin1String("Settings"))
            header = button;
    ASSERT_TRUE(header);
    const struct {
        const char* road;
        std::function<void()> open;
    } roads[] = {
        {"the header's settings button", [&] { header->click(); }},
        {"the status menu", [&] {
             const auto menu = delegate->statusItem()->menu();
             actionTitled(menu->actions(), QStringLiteral("Settings…"))->trigger();
         }},
        {"Ctrl+, in the main window", [&] {
             main().activateWindow();
             // Ctrl+, is a window shortcut and only fires while the main window is active.
             ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
             QTest::keyClick(&main(), Qt::Key_Comma, Qt::ControlModifier);
         }},
    };
    const SettingsWindow* first = nullptr;
    for (const auto& r : roads) {
        r.open();
        SettingsWindow* settings = delegate->settingsWindow();
        ASSERT_TRUE(settings) << r.road;
        if (!first)
            first = settings;
        EXPECT_EQ(settings, first) << r.road;
        EXPECT_TRUE(settings->isVisible()) << r.road;
        EXPECT_EQ(Application::activationPolicy(), ActivationPolicy::Regular) << r.road;
        // Centred once, on the main window's screen; later requests leave it where it is.
        EXPECT_EQ(settings->geometry().center(), main().screen()->availableGeometry().center()) << r.road;
        // Closing succeeds and keeps the window, since each later road finds the same object.
        EXPECT_TRUE(settings->close()) << r.road;
    }

    // The viewer goes; a minimized window comes back.
    delegate->showQuickLook(textClip(QStringLiteral("viewed")), std::nullopt, false);
    ASSERT_TRUE(delegate->quickLook().panel() && delegate->quickLook().panel()->isVisible());
    SettingsWindow& settings = *delegate->settingsWindow();
    settings.setWindowState(Qt::WindowMinimized);
    // Showing settings hides the quick-look panel and restores a minimized settings window.
    delegate->showSettings();
    EXPECT_FALSE(delegate->quickLook().panel()->isVisible());
    EXPECT_FALSE(settings.isMinimized());
    EXPECT_TRUE(settings.isVisible());
}

TEST_F(AppDelegateTest, ClosingSettingsEndsARecordingAndOnlyTheLastWindowGivesUpTheRegularPolicy)
{
    launch();
    delegate->showSettings();
    SettingsWindow& settings = *delegate->settingsWindow();
    delegate->shortcut().setRecording(true);
    delegate->shortcut().setFeedback(QStringLiteral("Use Ctrl, Alt or Super with a supported key."));
    // Closing through the themed close button must also stop a recording in progress and clear its
    // feedback.
    settings.windowButton(QStringLiteral("close"))->click();
    EXPECT_FALSE(settings.isVisible());
    EXPECT_FALSE(delegate->shortcut().isRecording());
    EXPECT_TRUE(delegate->shortcut().feedback().isEmpty());
    // The main window is still up.
    EXPECT_EQ(Application::activationPolicy(), ActivationPolicy::Regular);

    delegate->showSettings();
    // Hiding the main window while settings is open keeps the Regular policy. Only closing the
    // last visible window drops it.
    delegate->hide();
    EXPECT_TRUE(settings.isVisible());
    EXPECT_EQ(Application::activationPolicy(), ActivationPolicy::Regular);
    EXPECT_TRUE(settings.close());
    EXPECT_EQ(Application::activationPolicy(), ActivationPolicy::Accessory);
    // Closing keeps the window for the next request.
    delegate->showSettings();
    EXPECT_EQ(delegate->settingsWindow(), &settings);
    EXPECT_EQ(Application::activationPolicy(), ActivationPolicy::Regular);
}

TEST_F(AppDelegateTest, ThemeAppearanceAndIconChangesRestyleEveryOpenWindowAndTheStatusIconAtOnce)
{
    launch();
    store().setClips({textClip(QStringLiteral("one"))});
    store().toggle(store().clips().front(), false);
    ASSERT_TRUE(delegate->stackShelf()->isVisible());
    delegate->showSettings();
    SettingsWindow& settings = *delegate->settingsWindow();
    const QWidget* tab = settings.findChild<QWidget*>(QStringLiteral("settingsTab.General"));
    ASSERT_TRUE(tab);
    // Inside the selected tab's accent fill, beside its symbol.
    const QPoint accentPoint = tab->mapTo(&settings, QPoint(4, tab->height() / 2));
    // Fixed sample points inside the main window and the shelf. The test only checks that their
    // colours change, not what they become.
    const QPoint mainPoint(238, 300), shelfPoint(112, 300);
    EXPECT_EQ(shownAt(settings, accentPoint).name(), QStringLiteral("#8260d8"));
    const QColor mainBefore = shownAt(main(), mainPoint);
    const QColor shelfBefore = shownAt(*delegate->stackShelf(), shelfPoint);

    Preferences prefs = store().prefs();
    prefs.theme = Theme::Ink;
    // One setPrefs call has to restyle settings, the main window and the shelf, with no reopening.
    store().setPrefs(prefs);
    EXPECT_EQ(shownAt(settings, accentPoint).name(), QStringLiteral("#b78959"));
    EXPECT_NE(shownAt(main(), mainPoint), mainBefore);
    EXPECT_NE(shownAt(*delegate->stackShelf(), shelfPoint), shelfBefore);

    for (const Appearance appearance : {Appearance::Dark, Appearance::Light}) {
        prefs.appearance = appearance;
        store().setPrefs(prefs);
        const bool dark = appearance == Appearance::Dark;
        EXPECT_EQ(settings.appearance(), appearance);
        EXPECT_EQ(main().appearance(), appearance);
        // A lightness below 100 counts as dark. Each window's background sample must follow the
        // chosen appearance.
        EXPECT_EQ(shownAt(main(), mainPoint).lightness() < 100, dark) << dark;
        EXPECT_EQ(shownAt(settings, QPoint(600, 540)).lightness() < 100, dark) << dark;
    }

    const QImage iconBefore = delegate->statusItem()->icon().pixmap(QSize(22, 22)).toImage();
    prefs.icon = QStringLiteral("stack");
    store().setPrefs(prefs);
    // A new icon preference redraws the status icon straight away, so its 22-pixel rendering
    // differs.
    EXPECT_NE(delegate->statusItem()->icon().pixmap(QSize(22, 22)).toImage(), iconBefore);
}


// A settings file edited by hand or by another version: every key of a wrong
// type, or of a value out of range. The fallbacks hold and the window opens.
TEST_F(AppDelegateTest, ASettingsFileOfWrongTypesOrOutOfRangeValuesFallsBackAndSettingsOpen)
{
    // These values are well-formed JSON, but the theme, appearance, icon and separator are values
    // the code does not use.
    const QByteArray oddPrefs = R"({"previews":true,"previewRight":false,"newest":false,"theme":"neon",)"
                                R"("appearance":"sepia","icon":"rocket","filled":true,"paused":false,"separator":"~"})";
    const struct {
        const char* name;
        std::function<void(Defaults&)> write;
        // Tells whether the stored preferences decode at all. In the wrong-types case the
        // preferences entry is a string, so the defaults apply.
        bool prefsDecoded;
    } cases[] = {
        {"wrong types", [](Defaults& d) {
             d.setString(QStringLiteral("historyLimit"), QStringLiteral("fifty"));
             d.setString(QStringLiteral("preferences"), QStringLiteral("dark"));
             d.setInteger(QStringLiteral("shortcut"), 9);
             d.setString(QStringLiteral("shortcutCleared"), QStringLiteral("perhaps"));
             d.setBoolean(WindowPlacement::defaultsKey, true);
         }, false},
        {"out of range", [&](Defaults& d) {
             d.setInteger(QStringLiteral("historyLimit"), 1000001);
             d.setData(QStringLiteral("preferences"), oddPrefs);
             // This binding has an extra modifier bit set, and the launch replaces it with the
             // standard binding.
             d.setData(QStringLiteral("shortcut"), KeyBinding{40, 0x900 | 0x4000, QStringLiteral("K")}.record());
             d.setBoolean(QStringLiteral("shortcutCleared"), false);
             // This coordinate is too large for a double, so the placement entry cannot give a
             // position.
             d.setData(WindowPlacement::defaultsKey, QByteArrayLiteral("{\"v1|x\":{\"x\":1e999}}"));
         }, true},
    };
    for (const auto& c : cases) {
        // The delegate is destroyed before its suite is removed, so whatever it writes as it goes
        // is wiped and each case starts from only what `write` stores.
        delegate.reset();
        Defaults::removeSuite(suiteName);
        c.write(*Defaults::suite(suiteName));
        launch(Store::Mode::Persistent);
        // An unreadable or out-of-range history limit becomes 50, and that 50 is also written back
        // to the defaults.
        EXPECT_EQ(store().historyLimit(), 50) << c.name;
        EXPECT_EQ(Defaults::suite(suiteName)->integer(QStringLiteral("historyLimit")), 50) << c.name;
        // In the out-of-range case the expected preferences are oddPrefs' own decoding, with its
        // per-field fallbacks, rather than the defaults.
        EXPECT_EQ(ClipCoding::encodePreferences(store().prefs()),
                  c.prefsDecoded ? ClipCoding::encodePreferences(*ClipCoding::decodePreferences(oddPrefs))
                                 : ClipCoding::encodePreferences(Preferences()))
            << c.name;
        EXPECT_EQ(delegate->shortcut().binding(), KeyBinding::standard()) << c.name;
        // Bad placement data falls back to the first-use frame on screen A.
        EXPECT_EQ(main().frame(), ScreenRect(482, 286, 476, 560)) << c.name;

        delegate->showSettings();
        SettingsWindow* settings = delegate->settingsWindow();
        ASSERT_TRUE(settings) << c.name;
        EXPECT_TRUE(settings->isVisible()) << c.name;
        // An unknown appearance is light; an unknown theme takes the orchid accent.
        EXPECT_EQ(settings->appearance(),
                  c.prefsDecoded ? Appearance::Light : Appearance::System)
            << c.name;
        const QWidget* tab = settings->findChild<QWidget*>(QStringLiteral("settingsTab.General"));
        ASSERT_TRUE(tab) << c.name;
        EXPECT_EQ(shownAt(*settings, tab->mapTo(settings, QPoint(4, tab->height() / 2))).name(),
                  QStringLiteral("#8260d8"))
            << c.name;
        EXPECT_FALSE(delegate->statusItem()->icon().isNull()) << c.name;
        const auto* limit = settings->findChild<QLineEdit*>(QStringLiteral("historyLimit"));
        ASSERT_TRUE(limit) << c.name;
        EXPECT_EQ(limit->text(), QStringLiteral("50")) << c.name;
    }
}

// A quit while the history is still read hides the windows, waits for the
// load, and saves the clip copied meanwhile with every stored clip.
TEST_F(AppDelegateTest, AQuitDuringTheLaunchLoadSavesTheHistoryWithWhatWasCopied)
{
    // 3000 clips are large enough that the launch is still merging when the next lines run. The
    // limit of 5000 keeps any of them from being trimmed.
    std::vector<Clip> clips = TestClips::textClips(3000);
    QFile file(scratch.filePath(QStringLiteral("history.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ClipCoding::encodeClips(clips));
    file.close();
    Defaults::suite(suiteName)->setInteger(QStringLiteral("historyLimit"), 5000);
    launch(Store::Mode::Persistent);
    ASSERT_TRUE(main().isVisible());
    ASSERT_FALSE(store().isLaunchFinished());  // its merge waits for the event loop
    clips.push_back(textClip(QStringLiteral("copied during the load"), 10000));
    // This clip is appended while the load is still pending and has to survive the merge as the
    // last entry.
    store().append(clips.back());

    // The quit hides the set first, then finishes the pending launch load before it returns.
    delegate->quit();
    EXPECT_TRUE(windowSetHidden());
    EXPECT_TRUE(store().isLaunchFinished());
    // The delegate is destroyed before the file is read back, and the file must equal every stored
    // clip followed by the new one.
    delegate.reset();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ClipCoding::encodeClips(clips));
}


// The login item's folder cannot be written: the General page says why under
// its switch, which stays off, and the rest of the window works on.
TEST_F(AppDelegateTest, AnUnwritableLoginFolderShowsItsErrorLineInSettingsAndNothingElseBreaks)
{
    launch();
    // A file where the autostart folder should be.
    QFile blocker(scratch.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    delegate->showSettings();
    SettingsWindow& settings = *delegate->settingsWindow();
    auto* launchSwitch = settings.findChild<QAbstractButton*>(QStringLiteral("launchAtLogin"));
    auto* capture = settings.findChild<QAbstractButton*>(QStringLiteral("captureClipboard"));
    const QWidget* errorLine = settings.findChild<QWidget*>(QStringLiteral("loginError"));
    ASSERT_TRUE(launchSwitch && capture && errorLine);
    // The error line starts hidden because the switch has not been used yet.
    EXPECT_TRUE(errorLine->isHidden());

    launchSwitch->click();
    EXPECT_FALSE(errorLine->isHidden());
    const auto* text = errorLine->findChild<ThemedLabel*>();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("Launch at login could not be changed: ")))
        << text->text().toStdString();
    // The switch reverts to off because the change failed.
    EXPECT_FALSE(launchSwitch->isChecked());
    EXPECT_FALSE(delegate->login().isEnabled());

    // The capture switch still works after the login failure: it pauses capture and the status
    // menu offers to resume.
    capture->click();
    EXPECT_TRUE(store().prefs().paused);
    EXPECT_FALSE(capture->isChecked());
    EXPECT_TRUE(settings.isVisible());
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(delegate->statusItem()->menu()->actions().value(1)->text(), QStringLiteral("Resume capture"));
}

}  // namespace
}  // namespace tz
