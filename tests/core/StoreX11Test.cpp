// The store on the real X clipboard, with xclip and owners of the test's own as the other programs.
#include "QtPrinters.h"
#include "TestClips.h"
#include "TestOwner.h"
#include "Xclip.h"

#include "core/Store.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/TypeIdentifier.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tz {
namespace {

using namespace std::chrono_literals;

const QStringList clipboard{QStringLiteral("-selection"), QStringLiteral("clipboard")};

// The general pasteboard, telling when capture has finished a read: the store
// checks the change count once more after each read, and a copy made after
// that check can no longer void the read. Safe on any thread.
class ObservedPasteboard final : public Pasteboard {
public:
    explicit ObservedPasteboard(std::shared_ptr<Pasteboard> general) : m_general(std::move(general)) {}

    QString name() const override { return m_general->name(); }
    qint64 changeCount() const override
    {
        const qint64 count = m_general->changeCount();
        if (std::exchange(readJustNow(), false))
            ++m_finishedReads;
        return count;
    }
    std::optional<std::vector<PasteboardItem>> items() const override
    {
        std::optional<std::vector<PasteboardItem>> items = m_general->items();
        readJustNow() = items.has_value();
        return items;
    }
    tl::expected<void, Failure> write(const std::vector<PasteboardItem>& items) override { return m_general->write(items); }
    std::unique_ptr<Watch> watchChanges(std::function<void(qint64)> handler) override
    {
        return m_general->watchChanges(std::move(handler));
    }

    int finishedReads() const { return m_finishedReads; }

private:
    static bool& readJustNow()
    {
        thread_local bool read = false;
        return read;
    }

    const std::shared_ptr<Pasteboard> m_general;
    mutable std::atomic<int> m_finishedReads = 0;
};

// Waits on this thread without running its event loop: the GUI thread is busy.
template<typename Done>
bool blockUntil(Done done, std::chrono::milliseconds limit = 60s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class StoreX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server and Qt on xcb";
        pasteboard = std::make_shared<ObservedPasteboard>(Pasteboard::general());
        store = std::make_unique<Store>(Store::Mode::Persistent, pasteboard,
                                        std::make_shared<Defaults>(folder.filePath(QStringLiteral("settings.conf"))),
                                        folder.filePath(QStringLiteral("history.json")));
        store->waitForBackgroundWork();
        store->start();
    }

    const Clip* clipWithText(const QString& text) const
    {
        for (const Clip& clip : store->clips())
            if (clip.searchableText() == text)
                return &clip;
        return nullptr;
    }

    // The texts of the clips, oldest first.
    QStringList texts() const
    {
        QStringList texts;
        for (const Clip& clip : store->clips())
            texts.append(clip.searchableText());
        return texts;
    }

    // Another program copies `text`; true once capture has read it.
    bool copyAndWaitForTheRead(std::vector<std::unique_ptr<TestOwner>>& owners, const QByteArray& text) const
    {
        const int reads = pasteboard->finishedReads();
        owners.push_back(std::make_unique<TestOwner>(std::vector<std::pair<QByteArray, QByteArray>>{{"UTF8_STRING", text}},
                                                     TestOwner::Behaviour::Answer));
        return blockUntil([&] { return pasteboard->finishedReads() > reads; });
    }

    QTemporaryDir folder;
    std::shared_ptr<ObservedPasteboard> pasteboard;
    std::unique_ptr<Store> store;
};

// A long layout, a slow paint or a modal loop at work holds the GUI thread: the
// copies made meanwhile are each read while their owner serves them, and all
// reach the history, in order, once the GUI thread is free.
TEST_F(StoreX11Test, CopiesMadeWhileTheGuiThreadIsBusyAreAllKeptInOrder)
{
    const QStringList copied{"busy 1", "busy 2", "busy 3", "busy 4", "busy 5"};
    std::vector<std::unique_ptr<TestOwner>> owners;
    std::atomic<bool> done = false;
    QString failure;
    std::thread otherProgram([&] {
        for (const QString& text : copied)
            if (!copyAndWaitForTheRead(owners, text.toUtf8())) {
                failure = text + QStringLiteral(" was not read while the GUI thread was busy");
                break;
            }
        done = true;
    });
    // Busy without running events until the other program is through.
    blockUntil([&] { return done.load(); }, 600s);
    otherProgram.join();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts() == copied; }, 60000)) << texts().join(u'|').toStdString();
}

// Our own write is never read back; a pause consumes the changes it sees, and a
// clear drops a read under way. A later copy shows that each was noticed.
TEST_F(StoreX11Test, OwnWritePauseAndClearHoldForChangesNoticedOffTheGuiThread)
{
    std::vector<std::unique_ptr<TestOwner>> owners;
    ASSERT_TRUE(store->write({TestClips::payload({{Type::string, "our own write"}})}));
    ASSERT_TRUE(copyAndWaitForTheRead(owners, "after our write"));

    Preferences prefs = store->prefs();
    prefs.paused = true;
    store->setPrefs(prefs);
    const qint64 beforePause = pasteboard->changeCount();
    owners.push_back(std::make_unique<TestOwner>(std::vector<std::pair<QByteArray, QByteArray>>{{"UTF8_STRING", "while paused"}},
                                                 TestOwner::Behaviour::Answer));
    // Consumed: the store has seen the change, unread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pasteboard->changeCount() > beforePause && store->changeCount() == pasteboard->changeCount(); },
                                60000));
    prefs.paused = false;
    store->setPrefs(prefs);
    ASSERT_TRUE(copyAndWaitForTheRead(owners, "after the pause"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts() == QStringList{"after our write", "after the pause"}; }, 60000))
        << texts().join(u'|').toStdString();

    // The clear comes while the owner holds back the text the read asked for.
    const int reads = pasteboard->finishedReads();
    owners.push_back(std::make_unique<TestOwner>(std::vector<std::pair<QByteArray, QByteArray>>{{"UTF8_STRING", "cleared"}},
                                                 TestOwner::Behaviour::Held));
    ASSERT_TRUE(QTest::qWaitFor([&] { return owners.back()->wasAskedFor("UTF8_STRING"); }, 60000));
    store->erase();
    owners.back()->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pasteboard->finishedReads() > reads; }, 60000));
    ASSERT_TRUE(copyAndWaitForTheRead(owners, "after the clear"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts() == QStringList{"after the clear"}; }, 60000))
        << texts().join(u'|').toStdString();
}

TEST_F(StoreX11Test, ACopyMadeWhileTheStackIsComposedIsKeptAndStaysOnTheClipboard)
{
    // Texts long enough that composing them takes a while on any machine.
    const QString line = QStringLiteral("A line of the stacked text, long enough to weigh something. ");
    std::vector<Clip> clips{TestClips::textClip(line.repeated(60000)), TestClips::textClip(line.repeated(60000) + u'!')};
    store->setClips(clips);
    for (const Clip& clip : clips)
        store->toggle(clip, false);
    const QString later = QStringLiteral("copied 0.2 s after Copy stack");
    store->copyStack();
    QTimer::singleShot(200, [&] { Xclip::run(QStringList(clipboard) << QStringLiteral("-i"), later.toUtf8()); });

    const auto settled = [&] {
        return !store->isCopying() && clipWithText(later) && store->clips().size() == 4;
    };
    ASSERT_TRUE(QTest::qWaitFor(settled, 60000))
        << "copying " << store->isCopying() << ", " << store->clips().size() << " clips";
    bool stacked = false;
    for (const Clip& clip : store->clips())
        stacked |= clip.kind() == QStringLiteral("Stack");
    EXPECT_TRUE(stacked);
    // The later copy is the clipboard's, whichever finished first.
    EXPECT_EQ(Xclip::run(QStringList(clipboard) << QStringLiteral("-o") << QStringLiteral("-t") << QStringLiteral("UTF8_STRING")),
              later.toUtf8());
}

}  // namespace
}  // namespace tz
