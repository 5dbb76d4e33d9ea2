// The global shortcut on a real X server: grabs held and refused against
// another client, every lock state, the count per combination, presses played
// by xdotool, a layout change, and the delegate reporting a grab another
// program holds. Skips without an X display.
#include "DelegateFixture.h"
#include "core/Store.h"
#include "platform/HotKeyXcb.h"
#include "platform/ShortcutManager.h"
#include "shell/AppDelegate.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>

#include <xcb/xcb.h>

#include <cstdlib>

namespace tz {
namespace {

constexpr uint8_t vKeycode = 55;
constexpr uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
constexpr uint16_t numLock = XCB_MOD_MASK_2;
constexpr uint16_t capsLock = XCB_MOD_MASK_LOCK;
constexpr uint16_t lockStates[] = {0, capsLock, numLock, capsLock | numLock};
const HotKeyID firstID{ShortcutManager::signature, 1};

// Another program: a client of its own that tries grabs on the root window.
class OtherClient {
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    // True when the grab was granted; it is kept until release() or the end.
    bool grab(uint8_t keycode, uint16_t modifiers)
    {
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return !error;
    }
    void release(uint8_t keycode, uint16_t modifiers)
    {
        xcb_ungrab_key(m_connection, keycode, m_root, modifiers);
        // Released at the server before anyone asks for the key next.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    // True when the combination is free in every lock state (and left free).
    bool isFree(uint8_t keycode, uint16_t modifiers)
    {
        for (const uint16_t lock : lockStates) {
            if (!grab(keycode, modifiers | lock))
                return false;
            release(keycode, modifiers | lock);
        }
        return true;
    }
    bool numLockOn()
    {
        xcb_query_pointer_reply_t* pointer =
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
        const bool on = pointer && (pointer->mask & numLock);
        std::free(pointer);
        return on;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

class HotKeyX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qgetenv("DISPLAY").isEmpty())
            GTEST_SKIP() << "no X display";
        service = HotKeyXcb::open();
        ASSERT_TRUE(service);
    }

    // Plays the keys and waits (bounded) for the service to report `id`.
    bool pressReports(const QString& keys, HotKeyID id)
    {
        QSignalSpy spy(service.get(), &HotKeyService::pressed);
        if (!xdotool({QStringLiteral("key"), keys}))
            return false;
        if (spy.isEmpty() && !spy.wait(3000))
            return false;
        return spy.size() == 1 && spy.front().front().value<HotKeyID>() == id;
    }

    std::unique_ptr<HotKeyXcb> service;
    OtherClient other;
};

TEST_F(HotKeyX11Test, ARegistrationHoldsEveryLockStateAndAnswersPresses)
{
    const auto registration = service->registerHotKey(9, 0x900, firstID);
    ASSERT_TRUE(registration);
    for (const uint16_t lock : lockStates)
        EXPECT_FALSE(other.grab(vKeycode, ctrlAlt | lock)) << lock;
    EXPECT_TRUE(pressReports(QStringLiteral("ctrl+alt+v"), firstID));

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
    EXPECT_TRUE(other.numLockOn());
    EXPECT_TRUE(pressReports(QStringLiteral("ctrl+alt+v"), firstID));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));

    service->unregisterHotKey(*registration);
    EXPECT_TRUE(other.isFree(vKeycode, ctrlAlt));
}

TEST_F(HotKeyX11Test, AGrabAnotherClientHoldsRefusesTheRegistrationAndLeavesNothingBehind)
{
    // Held only with Num Lock on: the variants granted before the refusal are released again.
    ASSERT_TRUE(other.grab(vKeycode, ctrlAlt | numLock));
    EXPECT_FALSE(service->registerHotKey(9, 0x900, firstID));
    other.release(vKeycode, ctrlAlt | numLock);
    EXPECT_TRUE(other.isFree(vKeycode, ctrlAlt));
    // Once free, it registers.
    EXPECT_TRUE(service->registerHotKey(9, 0x900, firstID));
}

TEST_F(HotKeyX11Test, TheLastOfTwoRegistrationsOfOneCombinationReleasesIt)
{
    const auto first = service->registerHotKey(9, 0x900, firstID);
    const auto second = service->registerHotKey(9, 0x900, {ShortcutManager::signature, 2});
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(pressReports(QStringLiteral("ctrl+alt+v"), HotKeyID{ShortcutManager::signature, 2}));
    service->unregisterHotKey(*first);
    EXPECT_FALSE(other.grab(vKeycode, ctrlAlt));
    EXPECT_TRUE(pressReports(QStringLiteral("ctrl+alt+v"), HotKeyID{ShortcutManager::signature, 2}));
    service->unregisterHotKey(*second);
    EXPECT_TRUE(other.isFree(vKeycode, ctrlAlt));
}

TEST_F(HotKeyX11Test, AKeyboardLayoutChangeKeepsTheShortcut)
{
    ASSERT_TRUE(service->registerHotKey(9, 0x900, firstID));
    ASSERT_TRUE(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("de")}) == 0);
    EXPECT_TRUE(pressReports(QStringLiteral("ctrl+alt+v"), firstID));
    ASSERT_TRUE(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}) == 0);
    EXPECT_TRUE(pressReports(QStringLiteral("ctrl+alt+v"), firstID));
    EXPECT_FALSE(other.grab(vKeycode, ctrlAlt | numLock));
}

TEST_F(HotKeyX11Test, TheDelegateReportsAShortcutAnotherProgramHolds)
{
    ASSERT_TRUE(other.grab(vKeycode, ctrlAlt));
    service.reset();
    DelegateFixture launched("HotKeyX11.");
    AppDelegate& delegate = launched.launch(Store::Mode::Transient, HotKeyService::system());
    EXPECT_EQ(delegate.store().message(), QStringLiteral("Shortcut unavailable. Choose another combination."));
    EXPECT_TRUE(delegate.mainWindow()->isVisible());
    EXPECT_FALSE(delegate.shortcut().hasHotKey());
}

}  // namespace
}  // namespace tz
