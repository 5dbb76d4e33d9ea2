/*
 * Tests how Store::capture turns pasteboard changes into clips. Content present when the store is
 * made is skipped, a change seen while paused is consumed, repeated types and empty items are
 * trimmed, and the store's own writes are ignored. ScriptedPasteboard plays another program that
 * bumps the change count mid-read or refuses the read. captureAndWait runs capture and then waits,
 * so the background read's result has landed before each check.
 */
#include "QtPrinters.h"
#include "StoreFixture.h"
#include "TestClips.h"

#include "platform/TypeIdentifier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace tz {
namespace {

PasteboardItem item(std::vector<std::pair<QString, QByteArray>> representations) { return {std::move(representations)}; }

PasteboardItem textItem(const QByteArray& text) { return item({{Type::string, text}}); }

// A pasteboard whose reads another program can overtake or refuse.
class ScriptedPasteboard final : public Pasteboard {
public:
    QString name() const override { return QStringLiteral("CaptureTest.Scripted"); }
    qint64 changeCount() const override { return m_changeCount; }
    std::optional<std::vector<PasteboardItem>> items() const override
    {
        // The count is bumped before the read returns, so the store sees it move between noticing
        // the change and reading the items.
        if (changeDuringRead)
            ++m_changeCount;
        // The bump, if any, happens even on a refused read.
        if (failRead)
            return std::nullopt;
        std::lock_guard lock(m_mutex);
        return m_items;
    }
    tl::expected<void, Failure> write(const std::vector<PasteboardItem>& items) override
    {
        std::lock_guard lock(m_mutex);
        m_items = items;
        ++m_changeCount;
        return {};
    }

    // Atomic, because the test sets these flags on its own thread while the store reads on a
    // background thread.
    std::atomic<bool> changeDuringRead = false;
    std::atomic<bool> failRead = false;

private:
    mutable std::mutex m_mutex;
    // Mutable, since the const items() bumps it.
    mutable std::atomic<qint64> m_changeCount = 0;
    std::vector<PasteboardItem> m_items;
};

class CaptureTest : public StoreFixture {
protected:
    void captureAndWait(Store& s)
    {
        s.capture();
        s.waitForBackgroundWork();
    }
    void copy(std::vector<PasteboardItem> items) { ASSERT_TRUE(pasteboard->write(items)); }

    std::unique_ptr<Store> store = transientStore();
};

TEST_F(CaptureTest, ContentPresentAtCreationIsSkippedAndEqualCopiesGiveTwoClips)
{
    copy({textItem("before the store")});
    // Made after the copy, so that copy is already on the pasteboard when the store starts and
    // must not become a clip.
    store = transientStore();
    captureAndWait(*store);
    EXPECT_TRUE(store->clips().empty());

    copy({textItem("same")});
    captureAndWait(*store);
    // The same text copied twice gives two clips with distinct ids; equal copies are not merged.
    copy({textItem("same")});
    captureAndWait(*store);
    ASSERT_EQ(store->clips().size(), 2u);
    EXPECT_NE(store->clips()[0].id, store->clips()[1].id);
    EXPECT_EQ(store->clips()[1].searchableText(), QStringLiteral("same"));
    EXPECT_EQ(store->clips()[1].source(), QStringLiteral("Unknown app"));
}

TEST_F(CaptureTest, ChangeWhilePausedIsConsumed)
{
    Preferences prefs = store->prefs();
    prefs.paused = true;
    store->setPrefs(prefs);
    copy({textItem("while paused")});
    captureAndWait(*store);
    prefs.paused = false;
    store->setPrefs(prefs);
    // After unpausing, a second capture with no new change still adds nothing: the change seen
    // while paused is not read again.
    captureAndWait(*store);
    EXPECT_TRUE(store->clips().empty());

    copy({textItem("after")});
    captureAndWait(*store);
    ASSERT_EQ(store->clips().size(), 1u);
    EXPECT_EQ(store->clips()[0].searchableText(), QStringLiteral("after"));
}

TEST_F(CaptureTest, TypeListedTwiceKeepsItsFirstData)
{
    copy({item({{Type::string, "first"}, {Type::html, "<b>x</b>"}, {Type::string, "second"}})});
    captureAndWait(*store);
    ASSERT_EQ(store->clips().size(), 1u);
    const Payload& payload = store->clips()[0].payloads.at(0);
    EXPECT_EQ(payload.data(Type::string), QByteArray("first"));
    // Two representations: the second string entry is dropped, not added.
    EXPECT_EQ(payload.representations().size(), 2);
}

TEST_F(CaptureTest, ItemsWithoutDataAreDropped)
{
    copy({item({}), item({})});
    captureAndWait(*store);
    EXPECT_TRUE(store->clips().empty());

    // Empty items are left out of the clip: of three items, one payload remains.
    copy({item({}), textItem("kept"), item({})});
    captureAndWait(*store);
    ASSERT_EQ(store->clips().size(), 1u);
    EXPECT_EQ(store->clips()[0].payloads.size(), 1u);
}

TEST_F(CaptureTest, ChangeDuringTheReadIsDroppedAndTheNextChangeCaptured)
{
    const auto scripted = std::make_shared<ScriptedPasteboard>();
    // Each store built here has its own scripted pasteboard and shares the fixture's settings
    // suite and history path.
    Store racing(Store::Mode::Transient, scripted, defaults, historyPath);
    scripted->write({textItem("overtaken")});
    scripted->changeDuringRead = true;
    // The change count moved during the read, so the result is dropped.
    captureAndWait(racing);
    EXPECT_TRUE(racing.clips().empty());

    scripted->changeDuringRead = false;
    // The bump made during the first read counts as a new change, and this read goes through.
    captureAndWait(racing);
    ASSERT_EQ(racing.clips().size(), 1u);
}

TEST_F(CaptureTest, FailedReadConsumesTheChange)
{
    const auto scripted = std::make_shared<ScriptedPasteboard>();
    Store refused(Store::Mode::Transient, scripted, defaults, historyPath);
    scripted->write({textItem("unanswered")});
    scripted->failRead = true;
    captureAndWait(refused);
    scripted->failRead = false;
    // With no new change, the second capture does not retry the refused read.
    captureAndWait(refused);
    EXPECT_TRUE(refused.clips().empty());

    scripted->write({textItem("answered")});
    captureAndWait(refused);
    EXPECT_EQ(refused.clips().size(), 1u);
}

TEST_F(CaptureTest, PurgeOrEraseAfterTheChangeWasNoticedDropsItsClip)
{
    const struct {
        const char* name;
        std::function<void(Store&)> remove;
    } cases[] = {
        {"purge", [](Store& s) { s.purge(QUuid::createUuid()); }},
        {"erase", [](Store& s) { s.erase(); }},
    };
    for (const auto& c : cases) {
        copy({textItem(c.name)});
        // Without a wait, the removal runs while the read is still in flight.
        store->capture();
        c.remove(*store);  // before the read's result reaches the GUI thread
        store->waitForBackgroundWork();
        EXPECT_TRUE(store->clips().empty()) << c.name;
    }
}

TEST_F(CaptureTest, OwnWriteIsNotCaptured)
{
    // store->write puts the payload on the pasteboard itself, and the next capture must pass over
    // that change.
    ASSERT_TRUE(store->write({TestClips::payload({{Type::string, "ours"}})}));
    captureAndWait(*store);
    EXPECT_TRUE(store->clips().empty());

    copy({textItem("theirs")});
    captureAndWait(*store);
    ASSERT_EQ(store->clips().size(), 1u);
    EXPECT_EQ(store->clips()[0].searchableText(), QStringLiteral("theirs"));
}

TEST_F(CaptureTest, HugeItemIsCapturedWhole)
{
    constexpr qsizetype size = 50 * 1024 * 1024;
    const QByteArray text(size, 'w');
    QByteArray image = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(size, '\x7f');
    copy({item({{Type::string, text}, {Type::png, image}, {QStringLiteral("com.example.blob"), text}})});
    captureAndWait(*store);
    ASSERT_EQ(store->clips().size(), 1u);
    const Clip& clip = store->clips()[0];
    EXPECT_EQ(clip.kind(), QStringLiteral("Rich content"));
    // The title is cut to 180 characters, while the searchable text keeps all 50 MiB.
    EXPECT_EQ(clip.title().size(), 180);
    EXPECT_EQ(clip.searchableText().size(), size);
    // The picture representation is kept whole, at its full byte count.
    EXPECT_EQ(clip.payloads.at(0).data(Type::png)->size(), image.size());
}

}  // namespace
}  // namespace tz
