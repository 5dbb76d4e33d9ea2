#include "QtPrinters.h"
#include "StoreFixture.h"
#include "TestClips.h"


#include <gtest/gtest.h>

#include <optional>

#include <random>
#include <string>

namespace tz {
namespace {

using StoreSearchTest = StoreFixture;

// Each UTF-16 unit folded on its own, a surrogate pair as its whole code point;
// a lone half stays as it is.
std::u16string folded(const QString& text)
{
    std::u16string out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t point = QChar::toCaseFolded(QChar::surrogateToUcs4(unit, text[i + 1]));
            out.push_back(QChar::highSurrogate(point));
            out.push_back(QChar::lowSurrogate(point));
            ++i;
        } else {
            out.push_back(unit.toCaseFolded().unicode());
        }
    }
    return out;
}

bool holds(const QString& text, const QString& query)
{
    return folded(text).find(folded(query)) != std::u16string::npos;
}

// What a search shows, written the plain way: every clip whose title, text or
// source holds the query once both are case-folded, in the chosen order.
std::vector<QUuid> expectedIds(const std::vector<Clip>& clips, const QString& query, bool newest)
{
    std::vector<QUuid> ids;
    for (const Clip& clip : clips)
        if (holds(clip.title(), query) || holds(clip.searchableText(), query) || holds(clip.source(), query))
            ids.push_back(clip.id);
    if (newest)
        std::reverse(ids.begin(), ids.end());
    return ids;
}

std::vector<QUuid> shownIds(const Store& store)
{
    std::vector<QUuid> ids;
    for (const Clip* clip : store.visible())
        ids.push_back(clip->id);
    return ids;
}

// Texts of every length around the search's block size, built from letters whose
// case folding is unusual: the Kelvin sign and long s fold to k and s, three
// sigmas fold alike, dotted and dotless i do not, and emoji are surrogate pairs.
std::vector<Clip> awkwardClips(int count, unsigned seed)
{
    static const QString alphabet = QString::fromUtf8("kKKsSſσΣςiIİıßẞ🙂😀éÉaA \n\xef\xbf\xbd");
    std::minstd_rand random(seed);
    std::vector<Clip> clips;
    for (int i = 0; i < count; ++i) {
        QString text;
        const int length = int(random() % 40);
        while (text.size() < length) {
            const qsizetype at = qsizetype(random() % alphabet.size());
            // Whole surrogate pairs mostly, now and then a lone half.
            if (alphabet[at].isHighSurrogate() && random() % 8)
                text += alphabet.mid(at, 2);
            else
                text += alphabet[at];
        }
        Clip clip = TestClips::textClip(text, i);
        // Each field alone can make the match; a title made from the text has
        // spaces where the text breaks lines.
        if (i % 3 == 0)
            clip.setTitle(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        if (i % 3 == 1)
            clip.setTitle(QStringLiteral("untitled"));
        if (i % 3 == 2) {
            const QString source = clip.source();
            clip.setSource(clip.searchableText());
            clip.setSearchableText(source);
        }
        clips.push_back(std::move(clip));
    }
    return clips;
}

TEST_F(StoreSearchTest, MatchesEveryFieldInAnyLetterCaseInBothOrders)
{
    const std::vector<Clip> clips = awkwardClips(3000, 11);
    const std::unique_ptr<Store> store = transientStore();
    store->setClips(clips);
    const char* const queries[] = {
        "k", "K", "\u212a", "s", "ſ", "ss", "ß", "σ", "ς", "Σς", "i", "İ", "ı", "🙂", "\xef\xbf\xbd", "é",
        "ks", "KSσ", "a a", "sſS", "\n", "ik", "Iİ", "😀🙂", "zzz", "Test",
    };
    for (bool newest : {true, false}) {
        Preferences prefs = store->prefs();
        prefs.newest = newest;
        store->setPrefs(prefs);
        for (const char* query : queries) {
            SCOPED_TRACE(std::string(query) + (newest ? " newest first" : " oldest first"));
            store->setQuery(QString::fromUtf8(query));
            EXPECT_EQ(shownIds(*store), expectedIds(clips, store->query(), newest));
        }
    }
}

// Large histories are searched in parts at once; the parts join in history order.
TEST_F(StoreSearchTest, LargeHistoryKeepsItsOrder)
{
    std::vector<Clip> clips = awkwardClips(80000, 5);
    const std::unique_ptr<Store> store = transientStore();
    store->setClips(clips);
    for (bool newest : {true, false}) {
        Preferences prefs = store->prefs();
        prefs.newest = newest;
        store->setPrefs(prefs);
        for (const char* query : {"k", "σς", "test"}) {
            SCOPED_TRACE(query);
            store->setQuery(QString::fromUtf8(query));
            EXPECT_EQ(shownIds(*store), expectedIds(clips, store->query(), newest));
        }
    }
}

// What the search off the GUI thread hands back for a request, once every queued
// result is delivered.
std::optional<std::vector<QUuid>> idsFromSearch(Store& store, QObject& context)
{
    std::optional<std::vector<QUuid>> ids;
    store.requestVisibleIds(&context, [&](std::vector<QUuid> found) { ids = std::move(found); });
    store.waitForBackgroundWork();
    return ids;
}

TEST_F(StoreSearchTest, SearchOffTheGuiThreadShowsWhatVisibleShows)
{
    const std::vector<Clip> clips = awkwardClips(80000, 7);
    const std::unique_ptr<Store> store = transientStore();
    store->setClips(clips);
    QObject context;
    for (bool newest : {true, false}) {
        Preferences prefs = store->prefs();
        prefs.newest = newest;
        store->setPrefs(prefs);
        for (const char* query : {"k", "σς", "", "zzz"}) {
            SCOPED_TRACE(query);
            store->setQuery(QString::fromUtf8(query));
            EXPECT_EQ(idsFromSearch(*store, context), expectedIds(clips, store->query(), newest));
        }
    }
}

// Only the newest search of an unchanged history reaches the list.
TEST_F(StoreSearchTest, NewerSearchesAndChangesStopOlderOnes)
{
    const std::vector<Clip> clips = awkwardClips(80000, 9);
    const std::unique_ptr<Store> store = transientStore();
    store->setClips(clips);
    QObject context;
    int older = 0;
    store->setQuery(QStringLiteral("k"));
    store->requestVisibleIds(&context, [&](std::vector<QUuid>) { ++older; });
    store->setQuery(QStringLiteral("s"));
    EXPECT_EQ(idsFromSearch(*store, context), expectedIds(clips, QStringLiteral("s"), true));
    EXPECT_EQ(older, 0);

    int delivered = 0;
    store->requestVisibleIds(&context, [&](std::vector<QUuid>) { ++delivered; });
    store->append(TestClips::textClip(QStringLiteral("s"), 1e6));
    {
        QObject gone;
        store->requestVisibleIds(&gone, [&](std::vector<QUuid>) { ++delivered; });
    }
    store->waitForBackgroundWork();
    EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace tz
