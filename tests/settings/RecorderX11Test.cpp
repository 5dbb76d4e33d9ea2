// The shortcut recorder on a real X server under a window manager, with the
// system's hot keys and another client holding key grabs: while it records, the
// recorder sees combinations grabbed elsewhere, and it lets the keyboard go
// however recording ends. Skips without an X display.
#include "platform/Defaults.h"
#include "platform/HotKey.h"
#include "platform/KeyBinding.h"
#include "platform/ShortcutManager.h"
#include "settings/RecorderButton.h"
#include "settings/ShortcutRecorder.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

namespace tz {
namespace {

constexpr uint8_t kKeycode = 45;  // K in the X server's default US layout
// Control together with Mod1; grabbed with kKeycode, it lets the other client hold Ctrl+Alt+K
// while the recorder listens.
constexpr uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
constexpr int limitMs = 15000;  // a bound for a loaded machine, not a speed requirement

// Another program on a connection of its own.
class OtherClient {
public:
    // With null arguments xcb_connect uses the display from the environment; the root window is
    // taken from the first screen in the setup.
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    // The checked request makes xcb_request_check wait for the server, so a refused grab is known
    // before returning. The grab lasts until the connection closes.
    bool grabKey(uint8_t keycode, uint16_t modifiers)
    {
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
        // free on a null pointer does nothing, so this is right whether the grab succeeded or
        // failed; only the pointer's nullness is used afterwards.
        std::free(error);
        return !error;
    }
    // True when nobody holds the whole keyboard (tried, and let go again).
    bool keyboardFree()
    {
        // An active keyboard grab is granted only when no other client holds the keyboard, so the
        // reply status answers the question.
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
            m_connection,
            xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (granted) {
            // Let go at once, so that checking does not itself hold the keyboard.
            xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
            // Ungrabbing has no reply; a round trip with a request that does makes sure the server
            // has handled the ungrab before this returns.
            std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        }
        return granted;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

bool xdotoolKey(const char* keys)
{
    // QProcess::execute returns the exit code, or a negative value when the program cannot be
    // started or crashes; only exit code 0 counts as sent.
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)}) == 0;
}

class RecorderX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test needs real X grabs, so it is skipped unless Qt runs on xcb.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server and Qt on xcb";
        // The system hot key service makes real grabs on the X server; the manager registers the
        // standard binding when it is built.
        manager = std::make_unique<ShortcutManager>(Defaults::suite(suiteName), true, HotKeyService::system());
        // Fails here, not later, when another client already holds the standard combination, since
        // every later check assumes it is registered.
        ASSERT_TRUE(manager->hasHotKey()) << "Ctrl+Alt+V is not free on this X server";
        auto* layout = new QVBoxLayout(&window);
        recorder = new ShortcutRecorder(manager.get());
        layout->addWidget(recorder);
        // The window's layout takes ownership of both widgets.
        layout->addWidget(new QPushButton(QStringLiteral("Next")));
        showWindow();
    }
    void TearDown() override
    {
        // Hiding the window first lets recording end before the manager goes; the manager is then
        // reset before its suite is removed.
        window.hide();
        manager.reset();
        Defaults::removeSuite(suiteName);
    }

    // Called again before each case in the keyboard test, because one of the cases hides the
    // window.
    void showWindow()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, limitMs));
    }
    RecorderButton& button() const { return *recorder->button(); }

    // A random suffix keeps this run's settings apart from any other's.
    const QString suiteName = QStringLiteral("RecorderX11.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<ShortcutManager> manager;
    QWidget window;
    ShortcutRecorder* recorder = nullptr;
    // Declared last, so it is destroyed first; disconnecting releases every grab it made.
    OtherClient other;
};

TEST_F(RecorderX11Test, AGrabbedCombinationIsReportedAndTheOneInForceEndsRecording)
{
    // Another client holds Ctrl+Alt+K as a passive grab on the root window before recording
    // begins.
    ASSERT_TRUE(other.grabKey(kKeycode, ctrlAlt));
    // Starts recording directly, without a click.
    button().begin();
    ASSERT_TRUE(manager->isRecording());

    ASSERT_TRUE(xdotoolKey("ctrl+alt+k"));
    // The feedback changing to unavailableText shows the grabbed combination reached the recorder
    // and was judged unavailable, not dropped by the server.
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager->feedback() == ShortcutManager::unavailableText; }, limitMs))
        << "the combination another client holds never reached the recorder";
    EXPECT_TRUE(manager->isRecording());
    EXPECT_EQ(manager->binding(), KeyBinding::standard());

    // The shortcut already in force ends recording, leaving the binding and its registration as
    // they were.
    ASSERT_TRUE(xdotoolKey("ctrl+alt+v"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager->isRecording(); }, limitMs))
        << "the shortcut in force did not end recording";
    EXPECT_EQ(manager->binding(), KeyBinding::standard());
    EXPECT_TRUE(manager->feedback().isEmpty());
    EXPECT_EQ(manager->currentID(), 1u) << "the shortcut in force was registered again";
    EXPECT_EQ(button().text(), KeyBinding::standard().display());
    // However recording ended, the keyboard must be free again for another client.
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.keyboardFree(); }, limitMs));
}

TEST_F(RecorderX11Test, TheKeyboardIsHeldWhileRecordingAndLetGoHoweverItEnds)
{
    QWidget elsewhere;
    const struct {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"Escape", [] { ASSERT_TRUE(xdotoolKey("Escape")); }},
        {"another window activated",
         [&] {
             // Activating another window must end recording and release the keyboard.
             elsewhere.show();
             elsewhere.activateWindow();
         }},
        {"the window closed", [&] { window.hide(); }},
    };
    // Each case starts from a shown, active window, since one case hides it.
    for (const auto& c : cases) {
        showWindow();
        button().begin();
        ASSERT_TRUE(manager->isRecording()) << c.name;
        // While recording, the other client cannot take the keyboard: the recorder holds it.
        EXPECT_FALSE(other.keyboardFree()) << c.name << ": recording does not hold the keyboard";
        c.end();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !manager->isRecording(); }, limitMs)) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return other.keyboardFree(); }, limitMs)) << c.name;
        // Hidden again so the next case's window can become active.
        elsewhere.hide();
    }
    // None of the three endings changed the binding.
    EXPECT_EQ(manager->binding(), KeyBinding::standard());
}

}  // namespace
}  // namespace tz
