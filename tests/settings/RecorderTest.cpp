/*
 * Drives the shortcut recorder with synthetic clicks and key presses in a real, active window, and
 * checks what it accepts, refuses and ends on through the ShortcutManager it edits. Each test gets
 * a fresh fixture: a settings suite under a random name, an in-process hot key service that can be
 * told a combination is held elsewhere, and a manager built on both, so every test starts from the
 * standard binding. Key presses need the window to be active, so the constructor waits for that
 * before any test runs. The suite is removed when the fixture is destroyed.
 */
#include "platform/Defaults.h"
#include "platform/HotKeyInProcess.h"
#include "platform/ShortcutManager.h"
#include "settings/RecorderButton.h"
#include "settings/ShortcutRecorder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

namespace tz {
namespace {

// The recorder in a bare window with a second button after it, over a manager
// on a scratch suite and in-process hot keys.
class RecorderTest : public ::testing::Test {
protected:
    // Key clicks reach the recorder only through the active window's focus, so activation must
    // finish before a test presses anything.
    RecorderTest()
    {
        auto* layout = new QVBoxLayout(&window);
        // The recorder gets a raw pointer to the manager, which the fixture owns and keeps alive
        // longer than the widget.
        recorder = new ShortcutRecorder(manager.get());
        // A focusable widget after the recorder gives Tab somewhere to go when it ends recording.
        next = new QPushButton(QStringLiteral("Next"));
        layout->addWidget(recorder);
        layout->addWidget(next);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The body runs before the members are destroyed, so the suite is removed while the manager
    // that uses it still exists.
    ~RecorderTest() override
    {
        window.close();
        Defaults::removeSuite(suiteName);
    }

    RecorderButton& button() const { return *recorder->button(); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent to the window rather than to a widget, so the press goes to whichever widget has
        // focus and window shortcuts see it as well, as with a real key.
        QTest::keyClick(window.windowHandle(), Qt::Key(key), modifiers);
    }
    // A click both starts recording and gives the button focus.
    void startRecording() { QTest::mouseClick(&button(), Qt::LeftButton); }

    // A random suffix keeps each test's settings apart from any other run's.
    const QString suiteName = QStringLiteral("Recorder.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::shared_ptr<HotKeyInProcess> hotKeys = std::make_shared<HotKeyInProcess>();
    std::unique_ptr<ShortcutManager> manager =
        std::make_unique<ShortcutManager>(Defaults::suite(suiteName), true, hotKeys);
    // Declared after the manager, so it is destroyed first: the recorder it owns is deleted while
    // the manager it points at still exists.
    QWidget window;
    ShortcutRecorder* recorder = nullptr;
    QPushButton* next = nullptr;
};

TEST_F(RecorderTest, AClickThenACombinationRecordsIt)
{
    // Idle, the button shows the standard binding, and its accessible name pairs the action with
    // it.
    EXPECT_EQ(button().text(), QStringLiteral("Ctrl+Alt+V"));
    EXPECT_EQ(button().accessibleName(), QStringLiteral("Open Tezmorin shortcut, Ctrl+Alt+V"));
    startRecording();
    EXPECT_TRUE(manager->isRecording());
    EXPECT_TRUE(button().hasFocus());
    EXPECT_EQ(button().text(), QStringLiteral("Type shortcut…"));
    EXPECT_EQ(button().accessibleName(), QStringLiteral("Recording shortcut. Escape to cancel."));
    // The 2px border marks recording; the idle 1px one is checked again once a combination is
    // taken.
    EXPECT_TRUE(button().styleSheet().contains(QStringLiteral("2px"))) << button().styleSheet().toStdString();

    press(Qt::Key_Control);  // a modifier on its own changes nothing
    EXPECT_TRUE(manager->feedback().isEmpty());
    press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    // Ctrl+Alt+K is accepted as soon as it is pressed, stored as the manager's binding, and
    // recording ends at once.
    EXPECT_EQ(manager->binding(), (KeyBinding{40, 0x900, QStringLiteral("K")}));
    EXPECT_FALSE(manager->isRecording());
    EXPECT_EQ(button().text(), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_TRUE(button().styleSheet().contains(QStringLiteral("1px")));
    // The same key and modifier pair is now registered with the hot key service, so accepting a
    // binding also registers it.
    EXPECT_TRUE(hotKeys->registeredID(40, 0x900));
}

TEST_F(RecorderTest, ARefusedKeyKeepsRecordingAndEscapeCancels)
{
    // Window-level actions on Escape and Ctrl+Q, spied on to prove that while recording these keys
    // go to the recorder and not to the window.
    auto* escape = new QAction(&window);
    escape->setShortcut(Qt::Key_Escape);
    window.addAction(escape);
    QSignalSpy escaped(escape, &QAction::triggered);
    auto* quit = new QAction(&window);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    window.addAction(quit);
    QSignalSpy quitted(quit, &QAction::triggered);

    startRecording();
    // A key without Ctrl, Alt or Super is refused: recording goes on and the reason is shown as
    // feedback.
    press(Qt::Key_K);
    EXPECT_TRUE(manager->isRecording());
    EXPECT_EQ(manager->feedback(), QStringLiteral("Use Ctrl, Alt or Super with a supported key."));
    // A window command is a candidate while recording, not the command.
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quitted.count(), 0);
    EXPECT_TRUE(manager->isRecording());

    // Escape cancels: recording ends, the feedback is cleared, the binding stays standard, and the
    // window's Escape action is not triggered.
    press(Qt::Key_Escape);
    EXPECT_FALSE(manager->isRecording());
    EXPECT_TRUE(manager->feedback().isEmpty());
    EXPECT_EQ(manager->binding(), KeyBinding::standard());
    EXPECT_EQ(escaped.count(), 0);
    // Idle again: Escape is the window's.
    press(Qt::Key_Escape);
    EXPECT_EQ(escaped.count(), 1);
}

TEST_F(RecorderTest, TabEndsRecordingAndMovesTheFocusOn)
{
    startRecording();
    // Tab is not taken as a candidate; it ends recording and focus moves to the next widget.
    press(Qt::Key_Tab);
    EXPECT_FALSE(manager->isRecording());
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(RecorderTest, ReturnAndSpaceStartRecordingOnTheFocusedButton)
{
    // Escape at the end of each round cancels, so the second key starts from idle.
    for (const int key : {Qt::Key_Return, Qt::Key_Space}) {
        button().setFocus();
        // A plain letter on the focused, idle button does not start recording; only Return or
        // Space does.
        press(Qt::Key_A);
        EXPECT_FALSE(manager->isRecording());
        press(key);
        EXPECT_TRUE(manager->isRecording()) << key;
        press(Qt::Key_Escape);
    }
}

TEST_F(RecorderTest, LosingTheFocusOrTheWindowEndsRecording)
{
    startRecording();
    // Feedback set by hand, to show that losing focus also clears it.
    manager->setFeedback(QStringLiteral("something"));
    next->setFocus();
    EXPECT_FALSE(manager->isRecording());
    EXPECT_TRUE(manager->feedback().isEmpty());

    startRecording();
    // Activating another top-level window ends recording, even though focus inside the recorder's
    // window did not move.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(manager->isRecording());
}

TEST_F(RecorderTest, ARefusedRegistrationKeepsRecordingWithTheReason)
{
    // The same pair that Ctrl+Alt+K produced in the first test, now refused by the hot key
    // service.
    hotKeys->holdElsewhere(40, 0x900);
    startRecording();
    press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(manager->isRecording());
    EXPECT_EQ(manager->feedback(), ShortcutManager::unavailableText);
    EXPECT_EQ(manager->binding(), KeyBinding::standard());
}

TEST_F(RecorderTest, RecordingTheShortcutInForceRegistersNothingNew)
{
    startRecording();
    // Ctrl+Alt+V is the standard binding, already registered; recording it ends recording without
    // registering it a second time.
    press(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(manager->isRecording());
    EXPECT_EQ(manager->currentID(), 1u);
    EXPECT_EQ(hotKeys->registrationCount(), 1u);
}

TEST_F(RecorderTest, WithoutABindingTheButtonOffersToRecord)
{
    // With no binding, the button offers to record and its accessible name ends in none.
    manager->clear();
    EXPECT_EQ(button().text(), QStringLiteral("Record shortcut"));
    EXPECT_EQ(button().accessibleName(), QStringLiteral("Open Tezmorin shortcut, none"));
}

}  // namespace
}  // namespace tz
