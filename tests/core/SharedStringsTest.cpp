/*
 * Tests the string pool behind SharedStrings::shared, SharedText and ClipLabels. Equal texts of up
 * to 64 units come back sharing one buffer, while longer or empty texts come back as given. Labels
 * compare field by field. The pool also has to hold up under concurrent threads, and copies must
 * be freed by whichever holder is last. The last test fills both pools until they stop taking
 * texts, in a child process so that no other test sees the full pools.
 */
#include "QtPrinters.h"

#include "core/SharedStrings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace tz {
namespace {

// Equal texts in buffers of their own, as two clips read from a file hold them.
QString fresh(const char* text) { return QString::fromUtf8(text); }

TEST(SharedStringsTest, EqualShortTextsShareOneBufferAndOthersComeBackAsGiven)
{
    // 65 units is one past the 64-unit case the table expects to be pooled, so this is the
    // shortest text that stays out.
    const QString longText(65, QLatin1Char('x'));
    const struct {
        const char* name;
        QString text;
        bool pooled;
    } cases[] = {
        {"a type identifier", fresh("public.utf8-plain-text"), true},
        {"the longest text the pool takes", QString(64, QLatin1Char('y')), true},
        {"one unit longer", longText, false},
        {"the empty text", QString(), false},
    };
    for (const auto& c : cases) {
        // Built from raw data and size, so it is equal to c.text but has its own buffer. Equal
        // pointers after pooling can then only come from the pool, not from Qt's implicit sharing.
        const QString again = QString(c.text.constData(), c.text.size());  // equal, its own buffer
        const QString first = SharedStrings::shared(c.text);
        const QString second = SharedStrings::shared(again);
        EXPECT_EQ(first, c.text) << c.name;
        EXPECT_EQ(second, c.text) << c.name;
        const SharedText a(c.text), b(again);
        EXPECT_EQ(a.text(), c.text) << c.name;
        EXPECT_TRUE(a == b) << c.name;
        EXPECT_EQ(a.isEmpty(), c.text.isEmpty()) << c.name;
        if (c.text.isEmpty())
            continue;  // every empty text has Qt's one buffer
        // Pooling is judged by pointer identity: pooled cases must yield one buffer, unpooled ones
        // two.
        EXPECT_EQ(first.constData() == second.constData(), c.pooled) << c.name << ": one buffer for both";
        if (!c.pooled) {
            // An unpooled text is handed back untouched, still in the buffer of the argument
            // passed in.
            EXPECT_EQ(second.constData(), again.constData()) << c.name << ": the caller's own buffer";
        }
        EXPECT_EQ(a.text().constData() == b.text().constData(), c.pooled) << c.name;
        if (c.pooled) {
            // SharedText and SharedStrings::shared draw from one pool: the SharedText built later
            // finds the entry that shared() made for the same text.
            EXPECT_EQ(a.text().constData(), first.constData()) << c.name << ": one pool for shared texts and strings";
        }
    }
    EXPECT_FALSE(SharedText(fresh("public.png")) == SharedText(fresh("public.jpeg")));
    // Unpooled texts are still compared by content: 65 against 66 characters must differ.
    EXPECT_FALSE(SharedText(longText) == SharedText(longText + QLatin1Char('x')));
}

TEST(SharedStringsTest, EqualLabelsShareOneEntryAndLongOnesAreKeptApart)
{
    const QString longSource(80, QLatin1Char('s'));
    const struct {
        const char* name;
        QString source, kind, metadata;
        bool pooled;
    } cases[] = {
        {"all three", fresh("Firefox"), fresh("Image"), fresh("640 × 480"), true},
        {"a metadata line alone", QString(), QString(), fresh("12 words"), true},
        {"a source too long to pool", longSource, fresh("Text"), fresh("3 lines"), false},
    };
    for (const auto& c : cases) {
        const ClipLabels a(c.source, c.kind, c.metadata);
        // Each field is rebuilt from raw data, so any shared pointer in b has to come from the
        // label pool.
        const ClipLabels b(QString(c.source.constData(), c.source.size()), QString(c.kind.constData(), c.kind.size()),
                           QString(c.metadata.constData(), c.metadata.size()));
        EXPECT_EQ(a.source(), c.source) << c.name;
        EXPECT_EQ(a.kind(), c.kind) << c.name;
        EXPECT_EQ(a.metadata(), c.metadata) << c.name;
        EXPECT_TRUE(a == b) << c.name;
        // In the third case the metadata is short, yet it is not shared. One overlong field keeps
        // the whole label set out of the pool.
        EXPECT_EQ(a.metadata().constData() == b.metadata().constData(), c.pooled) << c.name;
    }
    // Each field stays in its place: the same texts in other fields are other labels.
    EXPECT_FALSE(ClipLabels(fresh("Mail"), fresh("Text"), QString()) == ClipLabels(fresh("Text"), fresh("Mail"), QString()));
    // Also checks a lone field in two different places, so that an empty neighbour cannot hide the
    // swap.
    EXPECT_FALSE(ClipLabels(fresh("Mail"), QString(), QString()) == ClipLabels(QString(), fresh("Mail"), QString()));
    // A default label set has empty fields.
    EXPECT_TRUE(ClipLabels().source().isEmpty());
}

TEST(SharedStringsTest, ThreadsMakingEqualTextsAtOnceGetOneEntry)
{
    // The launch reads a history in parts on several threads, each pooling the
    // same few texts.
    constexpr int threads = 8;
    constexpr int texts = 300;
    std::vector<std::vector<SharedText>> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&made, t] {
            for (int i = 0; i < texts; ++i)
                made[t].emplace_back(QStringLiteral("kind %1 of many").arg(i));
        });
    for (std::thread& worker : workers)
        worker.join();
    // ASSERT stops at the first mismatch instead of reporting up to 2100 failures.
    for (int i = 0; i < texts; ++i)
        for (int t = 1; t < threads; ++t)
            ASSERT_EQ(made[t][i].text().constData(), made[0][i].text().constData()) << "text " << i << ", thread " << t;
}

TEST(SharedStringsTest, CopiesOfOneTextLiveAndDieOnManyThreads)
{
    // A text of its own is counted by its holders: the last one frees it,
    // whichever thread that is, and no earlier one.
    for (const QString& text : {QString(100, QLatin1Char('t')), fresh("short and pooled")}) {
        std::atomic<int> wrong = 0;
        std::vector<std::thread> workers;
        {
            const SharedText original(text);
            const ClipLabels labels(text, text, text);
            for (int t = 0; t < 8; ++t)
                workers.emplace_back([original, labels, text, &wrong] {
                    for (int i = 0; i < 20000; ++i) {
                        // Four copies are made and one is dropped on each pass, so reference
                        // counts rise and fall on all eight threads at once.
                        std::vector<SharedText> copies(4, original);
                        const ClipLabels other = labels;
                        copies.pop_back();
                        // The bool adds 1 for each pass on which a copy no longer reads as the
                        // text.
                        wrong += copies.back().text() != text || other.kind() != text;
                    }
                });
        }
        for (std::thread& worker : workers)
            worker.join();
        EXPECT_EQ(wrong, 0) << text.size() << " characters";
    }
}

// Fills both pools with a stream of distinct texts: 0 when each kept only some
// of them and still shares what it took first.
int fillThePools()
{
    constexpr int distinct = 10000;
    int pooledTexts = 0, pooledLabels = 0;
    for (int i = 0; i < distinct; ++i) {
        // Each i gives a distinct text, so by the end the pools are offered 10000 new entries.
        const QString text = QStringLiteral("%1 × 480").arg(i);
        const QString again(text.constData(), text.size());
        pooledTexts += SharedStrings::shared(text).constData() == SharedStrings::shared(again).constData();
        pooledLabels += ClipLabels({}, {}, text).metadata().constData() == ClipLabels({}, {}, again).metadata().constData();
    }
    const QString first = fresh("0 × 480");
    // Sharing the first text means shared() returns the pooled buffer made on the first pass, not
    // the fresh one, so early entries survive the flood.
    const bool firstShared = SharedStrings::shared(first).constData() != first.constData();
    std::fprintf(stderr, "pooled %d texts and %d labels of %d; the first still shared: %d\n", pooledTexts, pooledLabels,
                 distinct, int(firstShared));
    // Both counts must lie strictly between 0 and 10000: the pools took some texts and refused the
    // rest.
    const bool bounded = pooledTexts > 0 && pooledTexts < distinct && pooledLabels > 0 && pooledLabels < distinct;
    return bounded && firstShared ? 0 : 1;
}

// Filling the pools is for good: it runs in a process of its own.
TEST(SharedStringsPoolTest, AStreamOfDistinctTextsPinsABoundedPool)
{
    // The threadsafe style re-executes the test binary. The child therefore starts with empty
    // pools, and its filling never reaches the parent's later tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit code carries the verdict; the empty pattern accepts any stderr output.
    EXPECT_EXIT(std::exit(fillThePools()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tz
