/*
 * Checks ShortcutManager over a scratch Defaults suite and in-process hot keys. It covers loading
 * the stored binding or falling back to the standard one, the cleared flag, replacing with
 * register-before-release, refusals at start and on replace, and retries while a combination is
 * held elsewhere. It also covers dispatch of hot key presses to openRequested, and release on
 * destruction. Each fixture instance uses a fresh suite that it removes afterwards, so stored
 * settings never carry from one test to the next.
 */
#include "platform/Defaults.h"
#include "platform/HotKeyInProcess.h"
#include "platform/ShortcutManager.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace tz {
namespace {

const KeyBinding standard = KeyBinding::standard();
const KeyBinding ctrlAltK{40, 0x900, QStringLiteral("K")};

// A manager over a scratch settings suite and in-process hot keys.
class ShortcutManagerTest : public ::testing::Test {
protected:
    // Removes the scratch suite so the stored shortcut and cleared flag end with the test.
    ~ShortcutManagerTest() override { Defaults::removeSuite(suiteName); }

    // With registerGlobal false, the manager registers nothing and writes nothing until a replace.
    std::unique_ptr<ShortcutManager> make(bool registerGlobal = true)
    {
        return std::make_unique<ShortcutManager>(defaults, registerGlobal, hotKeys);
    }
    std::optional<KeyBinding> stored() const
    {
        const std::optional<QByteArray> data = defaults->data(QStringLiteral("shortcut"));
        // nullopt both when nothing is stored and when the record cannot be read.
        return data ? KeyBinding::fromRecord(*data) : std::nullopt;
    }
    std::optional<bool> cleared() const { return defaults->boolean(QStringLiteral("shortcutCleared")); }

    const QString suiteName = QStringLiteral("Shortcut.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::shared_ptr<Defaults> defaults = Defaults::suite(suiteName);
    std::shared_ptr<HotKeyInProcess> hotKeys = std::make_shared<HotKeyInProcess>();
};

TEST_F(ShortcutManagerTest, FirstStartRegistersAndStoresTheStandardBinding)
{
    auto manager = make();
    EXPECT_EQ(manager->binding(), standard);
    // Registration IDs start at 1 and grow with each successful registration; 0 means nothing is
    // registered.
    EXPECT_EQ(manager->currentID(), 1u);
    EXPECT_EQ(hotKeys->registeredID(9, 0x900), (HotKeyID{ShortcutManager::signature, 1}));
    EXPECT_EQ(defaults->data(QStringLiteral("shortcut")), standard.record());
    // The first start also writes the cleared flag as false.
    EXPECT_EQ(cleared(), false);
    EXPECT_TRUE(manager->feedback().isEmpty());
}

TEST_F(ShortcutManagerTest, WithoutGlobalRegistrationNothingIsRegisteredOrWritten)
{
    auto manager = make(false);
    EXPECT_EQ(manager->binding(), standard);
    EXPECT_EQ(hotKeys->registrationCount(), 0u);
    EXPECT_FALSE(defaults->contains(QStringLiteral("shortcut")));
    EXPECT_FALSE(defaults->contains(QStringLiteral("shortcutCleared")));
    // The next replace registers even the binding it already has.
    EXPECT_TRUE(manager->replace(standard));
    EXPECT_EQ(hotKeys->registrationCount(), 1u);
}

TEST_F(ShortcutManagerTest, StoredBindingsLoadAndBadOnesFallBackToTheStandard)
{
    const struct {
        const char* name;
        QByteArray record;
        std::optional<KeyBinding> expected;
    } cases[] = {
        {"another combination", ctrlAltK.record(), ctrlAltK},
        {"unreadable", "{\"key\":40", standard},
        {"no modifier", KeyBinding{0, 0, QStringLiteral("A")}.record(), standard},
        {"Shift only", KeyBinding{0, 0x200, QStringLiteral("A")}.record(), standard},
        {"bits outside the four modifiers", KeyBinding{40, 0x900 | 0x4000, QStringLiteral("K")}.record(), standard},
        {"refused key", KeyBinding{53, 0x100, QStringLiteral("\x1b")}.record(), standard},
    };
    // Each iteration destroys the previous manager, which releases its key, so exactly one
    // registration is left.
    for (const auto& c : cases) {
        defaults->setData(QStringLiteral("shortcut"), c.record);
        auto manager = make();
        EXPECT_EQ(manager->binding(), c.expected) << c.name;
        // Only the binding in force is grabbed: never a bare key.
        EXPECT_EQ(hotKeys->registrationCount(), 1u) << c.name;
        // Every case expects a binding, so the dereference is valid.
        EXPECT_TRUE(hotKeys->registeredID(c.expected->key, c.expected->modifiers)) << c.name;
    }
}

TEST_F(ShortcutManagerTest, ClearedWinsOverAStoredBindingAndSurvivesARestart)
{
    defaults->setData(QStringLiteral("shortcut"), ctrlAltK.record());
    defaults->setBoolean(QStringLiteral("shortcutCleared"), true);
    // A true cleared flag gives no binding even when a record is stored, and nothing is
    // registered.
    EXPECT_FALSE(make()->binding());
    EXPECT_EQ(hotKeys->registrationCount(), 0u);

    defaults->setBoolean(QStringLiteral("shortcutCleared"), false);
    auto manager = make();
    QSignalSpy changed(manager.get(), &ShortcutManager::changed);
    manager->setRecording(true);
    // clear ends recording, releases the hot key, removes the stored record, sets cleared and
    // emits changed once.
    manager->clear();
    EXPECT_FALSE(manager->binding());
    EXPECT_FALSE(manager->isRecording());
    EXPECT_EQ(hotKeys->registrationCount(), 0u);
    EXPECT_FALSE(defaults->contains(QStringLiteral("shortcut")));
    EXPECT_EQ(cleared(), true);
    EXPECT_EQ(changed.count(), 1);
    manager.reset();
    // A new manager reads the cleared flag, so the cleared state survives the restart.
    EXPECT_FALSE(make()->binding());
}

TEST_F(ShortcutManagerTest, ReplaceRegistersTheNewBeforeReleasingTheOld)
{
    auto manager = make();
    QSignalSpy changed(manager.get(), &ShortcutManager::changed);
    manager->setRecording(true);
    // The new combination is registered as ID 2 before the old one is released. Recording ends,
    // the binding is stored and changed fires once.
    EXPECT_TRUE(manager->replace(ctrlAltK));
    EXPECT_EQ(manager->binding(), ctrlAltK);
    EXPECT_EQ(manager->currentID(), 2u);
    EXPECT_FALSE(manager->isRecording());
    EXPECT_FALSE(hotKeys->registeredID(9, 0x900));
    EXPECT_EQ(hotKeys->registeredID(40, 0x900), (HotKeyID{ShortcutManager::signature, 2}));
    EXPECT_EQ(stored(), ctrlAltK);
    EXPECT_EQ(changed.count(), 1);

    // The same binding again only ends recording.
    manager->setRecording(true);
    manager->setFeedback(QStringLiteral("old"));
    // Re-registers nothing: the ID stays 2, the feedback is cleared and no change is signalled.
    EXPECT_TRUE(manager->replace(ctrlAltK));
    EXPECT_EQ(manager->currentID(), 2u);
    EXPECT_FALSE(manager->isRecording());
    EXPECT_TRUE(manager->feedback().isEmpty());
    EXPECT_EQ(changed.count(), 1);

    // Same key and modifiers under another label (another layout): the grab survives the swap.
    const KeyBinding relabelled{40, 0x900, QStringLiteral("Ж")};
    // The new grab takes ID 3 and the old one is released, leaving a single registration.
    EXPECT_TRUE(manager->replace(relabelled));
    EXPECT_EQ(hotKeys->registrationCount(), 1u);
    EXPECT_EQ(hotKeys->registeredID(40, 0x900), (HotKeyID{ShortcutManager::signature, 3}));
}

TEST_F(ShortcutManagerTest, ARefusedCombinationKeepsThePreviousShortcut)
{
    // Makes Ctrl-Alt-K unavailable, so the replace fails. Binding, ID, stored record and recording
    // state all stay as they were, and changed stays silent.
    hotKeys->holdElsewhere(40, 0x900);
    auto manager = make();
    QSignalSpy changed(manager.get(), &ShortcutManager::changed);
    manager->setRecording(true);
    EXPECT_FALSE(manager->replace(ctrlAltK));
    EXPECT_EQ(manager->feedback(), QStringLiteral("Shortcut unavailable. Choose another combination."));
    EXPECT_EQ(manager->binding(), standard);
    EXPECT_EQ(manager->currentID(), 1u);
    EXPECT_TRUE(manager->isRecording());
    EXPECT_EQ(hotKeys->registeredID(9, 0x900), (HotKeyID{ShortcutManager::signature, 1}));
    EXPECT_EQ(stored(), standard);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ShortcutManagerTest, RefusedAtStartKeepsTheLoadedBindingWithoutAHotKey)
{
    // With these hot keys the start-up registration fails. The loaded binding is kept, no hot key
    // is held, the ID stays 0 and the unavailable text is shown.
    auto unavailable = std::make_shared<HotKeyInProcess>(false);
    defaults->setData(QStringLiteral("shortcut"), ctrlAltK.record());
    ShortcutManager manager(defaults, true, unavailable);
    EXPECT_EQ(manager.binding(), ctrlAltK);
    EXPECT_FALSE(manager.hasHotKey());
    EXPECT_EQ(manager.feedback(), ShortcutManager::unavailableText);
    EXPECT_EQ(manager.currentID(), 0u);
}

TEST_F(ShortcutManagerTest, AShortcutHeldElsewhereAtStartIsTakenOnceFree)
{
    // The standard combination is taken at start, so the manager waits for it to come free.
    hotKeys->holdElsewhere(9, 0x900);
    auto manager = make();
    QSignalSpy waiting(manager.get(), &ShortcutManager::waitingChanged);
    QSignalSpy changed(manager.get(), &ShortcutManager::changed);
    QSignalSpy opened(manager.get(), &ShortcutManager::openRequested);
    EXPECT_TRUE(manager->isWaitingForKey());
    EXPECT_EQ(manager->feedback(), ShortcutManager::unavailableText);

    // Still held: a retry changes nothing, and says nothing new.
    manager->setFeedback(QString());
    // While the key is still held, retry fails and sets no new feedback.
    EXPECT_FALSE(manager->retry());
    EXPECT_TRUE(manager->isWaitingForKey());
    EXPECT_TRUE(manager->feedback().isEmpty());
    // Not while a combination is being recorded.
    hotKeys->releaseElsewhere(9, 0x900);
    manager->setRecording(true);
    // The key is free now, but retry is refused while recording.
    EXPECT_FALSE(manager->retry());
    manager->setRecording(false);

    // A successful retry ends waiting (one waitingChanged), emits changed once, and makes the key
    // open the window.
    EXPECT_TRUE(manager->retry());
    EXPECT_FALSE(manager->isWaitingForKey());
    EXPECT_EQ(waiting.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    hotKeys->press(9, 0x900);
    EXPECT_EQ(opened.count(), 1);

    // Without anybody asking, the retries find the key free too.
    manager->clear();
    hotKeys->holdElsewhere(40, 0x900);
    defaults->setData(QStringLiteral("shortcut"), ctrlAltK.record());
    defaults->setBoolean(QStringLiteral("shortcutCleared"), false);
    auto later = make();
    ASSERT_TRUE(later->isWaitingForKey());
    hotKeys->releaseElsewhere(40, 0x900);
    // No retry call is made here: the manager's timed retries must grab the key within four
    // intervals.
    EXPECT_TRUE(QTest::qWaitFor([&] { return later->hasHotKey(); }, 4 * ShortcutManager::retryIntervalMs));
    EXPECT_TRUE(later->feedback().isEmpty()) << "the refusal at the start stays shown";
}

TEST_F(ShortcutManagerTest, OnlyTheRegistrationInForceOpensTheWindowAndNotWhileRecording)
{
    auto manager = make();
    QSignalSpy opened(manager.get(), &ShortcutManager::openRequested);
    hotKeys->press(9, 0x900);
    EXPECT_EQ(opened.count(), 1);

    manager->setRecording(true);
    // While recording, the press is handled (0) but opens nothing.
    EXPECT_EQ(manager->handleHotKey(HotKeyID{ShortcutManager::signature, 1}), 0);
    EXPECT_EQ(opened.count(), 1);
    manager->setRecording(false);

    // A foreign signature is consumed with 0. No ID at all gives eventNotHandled.
    EXPECT_EQ(manager->handleHotKey(HotKeyID{0x41424344, 1}), 0);
    EXPECT_EQ(manager->handleHotKey(std::nullopt), ShortcutManager::eventNotHandled);
    manager->clear();
    // After clear, the old ID no longer opens the window.
    EXPECT_EQ(manager->handleHotKey(HotKeyID{ShortcutManager::signature, 1}), 0);
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(ShortcutManagerTest, DestroyingTheManagerReleasesItsHotKeyAndHandler)
{
    auto manager = make();
    manager.reset();
    EXPECT_EQ(hotKeys->registrationCount(), 0u);
    hotKeys->press(9, 0x900);  // no handler left to reach a dead manager
}

}  // namespace
}  // namespace tz
