/*
 * Tests copyStack, which composes the checked clips on a background thread and then adds a Stack
 * clip and writes it to the pasteboard. The checks cover success, a composition failure, and
 * removals, selection changes and foreign copies made while it runs. They also test background
 * thumbnails: their 480-pixel bound, the refusal of pictures too large to decode, and the cache
 * emptying when full. StoreStackTest seeds four text clips, and check(row) toggles the clip at
 * that row of the visible list.
 */
#include "QtPrinters.h"
#include "StoreFixture.h"
#include "TestClips.h"
#include "TestImages.h"

#include "platform/PictureBudget.h"
#include "platform/TypeIdentifier.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <functional>

namespace tz {
namespace {

using TestClips::imageClip;

class StoreStackTest : public StoreFixture {
protected:
    StoreStackTest()
    {
        store->setClips(TestClips::textClips(4));
        // ids follow visible order, so the row given to check refers to the list as shown.
        for (const Clip* clip : store->visible())
            ids.push_back(clip->id);
    }

    void check(int row) { store->toggle(*store->clip(ids.at(size_t(row))), false); }
    std::vector<QUuid> stack() const { return store->selection().ids; }
    // A change count that stays put proves the store wrote nothing to the pasteboard.
    int pasteboardChanges() const { return int(pasteboard->changeCount()); }

    std::unique_ptr<Store> store = transientStore();
    std::vector<QUuid> ids;
};

TEST_F(StoreStackTest, CopyAddsAStackClipClearsTheStackAndSaysSo)
{
    check(0);
    check(1);
    store->copyStack();
    // isCopying stays true from copyStack until the background composition is delivered.
    EXPECT_TRUE(store->isCopying());
    store->waitForBackgroundWork();
    EXPECT_FALSE(store->isCopying());
    EXPECT_EQ(store->message(), QStringLiteral("Stack copied"));
    EXPECT_TRUE(stack().empty());
    // The four seeded clips plus the new Stack clip, which is appended last and receives focus.
    ASSERT_EQ(store->clips().size(), 5u);
    const Clip& added = store->clips().back();
    EXPECT_EQ(added.kind(), QStringLiteral("Stack"));
    EXPECT_EQ(added.metadata(), QStringLiteral("Stack · 2 items"));
    EXPECT_EQ(added.source(), QStringLiteral("Tezmorin"));
    EXPECT_EQ(store->focus(), added.id);
}

TEST_F(StoreStackTest, ACompositionFailureKeepsTheStackAndShowsItsText)
{
    // The bytes are no image, so composing the stack fails.
    const Clip broken = imageClip("no image in here", 9);
    // The seeded clips are kept, so the rows in ids still point at them.
    std::vector<Clip> clips(store->clips().begin(), store->clips().end());
    clips.push_back(broken);
    store->setClips(clips);
    check(0);
    store->toggle(broken, false);
    const std::vector<QUuid> before = stack();
    const int changes = pasteboardChanges();
    store->copyStack();
    store->waitForBackgroundWork();
    EXPECT_EQ(store->message(), QStringLiteral("Could not encode rich content. Your selection is preserved."));
    EXPECT_EQ(stack(), before);
    EXPECT_EQ(store->clips().size(), 5u);
    // On failure the stack stays checked, no clip is added and the pasteboard is untouched.
    EXPECT_EQ(pasteboardChanges(), changes);
}

TEST_F(StoreStackTest, PurgeWhileComposingDropsTheResultSilently)
{
    // Each case removes clips after the composition has started, before its result lands.
    const struct {
        const char* name;
        std::function<void(Store&, const std::vector<QUuid>&)> meanwhile;
    } cases[] = {
        {"stacked clip purged", [](Store& s, const std::vector<QUuid>& ids) { s.purge(ids[1]); }},
        {"other clip purged", [](Store& s, const std::vector<QUuid>& ids) { s.purge(ids[3]); }},
        {"history erased", [](Store& s, const std::vector<QUuid>&) { s.erase(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->clearSelection();
        store->setClips(TestClips::textClips(4));
        store->setMessage(QString());
        // ids are refreshed, since setClips has just replaced the clips they named.
        ids.clear();
        for (const Clip* clip : store->visible())
            ids.push_back(clip->id);
        check(0);
        check(1);
        const size_t count = store->clips().size();
        const int changes = pasteboardChanges();
        store->copyStack();
        c.meanwhile(*store, ids);
        // Measured right after the removal, so any clip the late result added would show up
        // against it.
        const size_t left = store->clips().size();
        store->waitForBackgroundWork();
        EXPECT_FALSE(store->isCopying());
        EXPECT_EQ(store->message(), QString());
        EXPECT_EQ(store->clips().size(), left);
        EXPECT_LT(left, count);
        EXPECT_EQ(pasteboardChanges(), changes);
    }
}

TEST_F(StoreStackTest, ASelectionChangedMeanwhileIsKept)
{
    check(0);
    check(1);
    store->copyStack();
    // Checked after copyStack began, this row is not part of the composed stack.
    check(2);
    const std::vector<QUuid> changed = stack();
    store->waitForBackgroundWork();
    EXPECT_EQ(store->message(), QStringLiteral("Stack copied"));
    EXPECT_EQ(store->clips().back().metadata(), QStringLiteral("Stack · 2 items"));
    // The Stack clip still holds two items, and the changed selection is kept rather than cleared.
    EXPECT_EQ(stack(), changed);
}

TEST_F(StoreStackTest, ACopyMadeWhileTheStackIsComposedStaysOnTheClipboard)
{
    check(0);
    check(1);
    store->copyStack();
    // Another program copies before the composition is done.
    const PasteboardItem later{{{Type::string, "copied later"}}};
    // This write bumps the change count before the composition ends, so the store leaves this copy
    // on the pasteboard.
    ASSERT_TRUE(pasteboard->write({later}));
    store->waitForBackgroundWork();
    EXPECT_EQ(store->message(), QStringLiteral("Stack added to history · the clipboard keeps your later copy"));
    const std::optional<std::vector<PasteboardItem>> items = pasteboard->items();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ(items->front().representations, later.representations);
    // The stack is still kept, in the history, as after any copy of it.
    ASSERT_EQ(store->clips().size(), 5u);
    EXPECT_EQ(store->clips().back().kind(), QStringLiteral("Stack"));
    EXPECT_TRUE(stack().empty());
}

TEST_F(StoreStackTest, AClipOutsideTheHistoryIsNeverChecked)
{
    const Clip stranger = TestClips::textClip(QStringLiteral("not in the history"), 50);
    // A clip the history does not hold sets neither stack nor anchor.
    store->toggle(stranger, false);
    EXPECT_TRUE(stack().empty());
    EXPECT_FALSE(store->selection().anchor);
    check(0);
    store->toggle(stranger, true);
    // With true, toggling a stranger keeps the existing stack unchanged.
    EXPECT_EQ(stack(), std::vector<QUuid>{ids[0]});
}

class StoreThumbnailTest : public StoreFixture {
protected:
    // The thumbnail of a clip of each picture, once all are made; 0 × 0: none.
    std::vector<QSize> thumbnailSizes(const std::vector<QByteArray>& pictures)
    {
        std::vector<Clip> clips;
        for (const QByteArray& bytes : pictures)
            clips.push_back(imageClip(bytes, ReferenceTime(clips.size())));
        store->setClips(clips);
        for (const Clip& clip : clips)
            store->requestThumbnail(clip);
        store->waitForBackgroundWork();
        std::vector<QSize> sizes;
        for (const Clip& clip : clips)
            sizes.push_back(store->thumbnails().value(clip.id).size());
        return sizes;
    }

    std::unique_ptr<Store> store = transientStore();
};

TEST_F(StoreThumbnailTest, ThumbnailsAreBoundedAt480PixelsKeepingTheirShape)
{
    const struct {
        const char* name;
        QSize size;
        QSize thumbnail;
    } cases[] = {
        {"wide", {1200, 300}, {480, 120}},
        {"tall", {100, 960}, {50, 480}},
        {"small", {40, 30}, {40, 30}},
    };
    std::vector<QByteArray> pictures;
    for (const auto& c : cases)
        pictures.push_back(TestImages::filled(c.size, Qt::darkCyan, "png"));
    const std::vector<QSize> thumbnails = thumbnailSizes(pictures);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(thumbnails[i], cases[i].thumbnail) << cases[i].name;
}

// A WebP decodes the whole picture before it scales: one that declares a
// gigabyte of pixels in a few bytes gets no thumbnail instead.
TEST_F(StoreThumbnailTest, APictureThatWouldDecodeWholeBeyondTheBudgetGetsNone)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QSize thumbnail;  // 0 × 0: none
    } cases[] = {
        {"WebP of 16383 x 16383", TestImages::oneColourWebp({16383, 16383}), {0, 0}},
        {"WebP of 9000 x 8000", TestImages::oneColourWebp({9000, 8000}), {0, 0}},
        {"WebP of 4000 x 3000", TestImages::oneColourWebp({4000, 3000}), {480, 360}},
    };
    // The program lets Qt allocate more than Qt's default for one picture.
    const int qtLimit = QImageReader::allocationLimit();
    // The test runs under the program's limit, and the old value is restored at the end.
    QImageReader::setAllocationLimit(imageAllocationLimitMiB);
    std::vector<QByteArray> pictures;
    for (const auto& c : cases)
        pictures.push_back(c.bytes);
    const std::vector<QSize> thumbnails = thumbnailSizes(pictures);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(thumbnails[i], cases[i].thumbnail) << cases[i].name;
    // Qt's limit holds for every reader: a lower one would fail the stack's and the viewer's decodes.
    EXPECT_EQ(QImageReader::allocationLimit(), imageAllocationLimitMiB);
    QImageReader::setAllocationLimit(qtLimit);
}

TEST_F(StoreThumbnailTest, TheCacheEmptiesWhenItHolds120)
{
    const QByteArray png = TestImages::filled({4, 4}, Qt::red, "png");
    std::vector<Clip> clips;
    // Makes one clip more than the cache limit.
    for (int i = 0; i <= Store::thumbnailCacheLimit; ++i)
        clips.push_back(imageClip(png, i));
    store->setClips(clips);
    for (int i = 0; i < Store::thumbnailCacheLimit; ++i)
        store->requestThumbnail(clips[size_t(i)]);
    store->waitForBackgroundWork();
    EXPECT_EQ(store->thumbnails().size(), Store::thumbnailCacheLimit);
    store->requestThumbnail(clips.back());
    store->waitForBackgroundWork();
    // The request past the limit empties the cache, leaving only the new thumbnail.
    EXPECT_EQ(store->thumbnails().size(), 1);
    EXPECT_TRUE(store->thumbnails().contains(clips.back().id));
}

}  // namespace
}  // namespace tz
