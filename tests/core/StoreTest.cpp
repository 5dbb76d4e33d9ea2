/*
 * Exercises the clipboard history store against a temporary folder and settings file from
 * StoreFixture: how it resolves the history limit and preferences, loads, trims and merges the
 * history file at launch, and saves later changes. Most tests write a history file, build a
 * persistent store, make changes, then call waitForBackgroundWork before checking the listed
 * clips, the saved file, its inode and the store's message. Callbacks records the signals the
 * store emits, and LogCapture collects what the store logs when a save fails. The transient-store
 * tests check that nothing is written at all.
 */
#include "QtPrinters.h"
#include "HistoryForms.h"
#include "StoreFixture.h"
#include "TestClips.h"

#include "core/ClipCoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

#include <sys/stat.h>

namespace tz {
namespace {

// Settings key read by the store for the history limit and written back with the resolved value.
const QString limitKey = QStringLiteral("historyLimit");
// Settings key holding the encoded Preferences record, which the store reads but never rewrites
// when it is bad.
const QString preferencesKey = QStringLiteral("preferences");

// Records what the store tells its shell.
struct Callbacks {
    // One entry per clipsRemoved emission, in order, so a single trim of ten clips shows up as one
    // set of ten ids.
    std::vector<QSet<QUuid>> removals;
    // Count of stackOrFocusChanged emissions since construction.
    int shelves = 0;

    // Connects in the constructor, so only signals emitted after a test builds this object are
    // recorded; tests build it after the store and before waiting, so launch work delivered later
    // is still seen.
    explicit Callbacks(Store& store)
    {
        QObject::connect(&store, &Store::clipsRemoved, [this](const QSet<QUuid>& ids) { removals.push_back(ids); });
        QObject::connect(&store, &Store::stackOrFocusChanged, [this] { ++shelves; });
    }
};

using StoreTest = StoreFixture;

// Every value outside 1 to 1000000, and every non-integer kind of value, resolves to 50, and
// whatever resolves is stored back as an integer: a stored -3 leaves the store at 50 and the
// settings holding 50.
TEST_F(StoreTest, LimitResolvesFromDefaultsAndIsWrittenBack)
{
    // Each case puts one kind of value under the limit key, or none, and gives the limit the store
    // must report.
    const struct {
        const char* name;
        std::function<void(Defaults&)> store;
        int limit;
    } cases[] = {
        {"absent", [](Defaults&) {}, 50},
        {"zero", [](Defaults& d) { d.setInteger(limitKey, 0); }, 50},
        {"negative", [](Defaults& d) { d.setInteger(limitKey, -3); }, 50},
        {"above the maximum", [](Defaults& d) { d.setInteger(limitKey, 1000001); }, 50},
        {"beyond 32 bits", [](Defaults& d) { d.setInteger(limitKey, 4294967346LL); }, 50},
        {"a string", [](Defaults& d) { d.setString(limitKey, QStringLiteral("fifty")); }, 50},
        {"data", [](Defaults& d) { d.setData(limitKey, "70"); }, 50},
        {"a flag", [](Defaults& d) { d.setBoolean(limitKey, true); }, 50},
        {"one", [](Defaults& d) { d.setInteger(limitKey, 1); }, 1},
        {"the maximum", [](Defaults& d) { d.setInteger(limitKey, 1000000); }, 1000000},
    };
    // Each case gets a fresh persistent store over the same settings object, so the previous
    // case's value must be cleared first.
    for (const auto& c : cases) {
        // Without this removal the 50 written back by the previous case would stay for the
        // "absent" case.
        defaults->remove(limitKey);
        c.store(*defaults);
        const auto store = persistentStore();
        EXPECT_EQ(store->historyLimit(), c.limit) << c.name;
        // The written-back value is checked as an integer, so a string, data or flag stored before
        // is replaced.
        EXPECT_EQ(defaults->integer(limitKey), c.limit) << c.name;
    }
}

// A preferences record lacking one field, text that is not JSON and empty data all give the whole
// default Preferences, not a partial Glass theme, and the stored bytes stay as they were.
TEST_F(StoreTest, BadPreferencesGiveDefaultsAndAreNotWrittenBack)
{
    Preferences glass;
    glass.theme = Theme::Glass;
    QByteArray lacking = ClipCoding::encodePreferences(glass);
    // Removes the separator field from the encoded record; the assert below stops the test if the
    // encoding does not contain exactly this text.
    lacking.replace(",\"separator\":\"\"", "");
    ASSERT_FALSE(lacking.contains("separator"));
    // Comparing encodings compares every field of the resulting Preferences at once.
    const QByteArray defaultRecord = ClipCoding::encodePreferences(Preferences());
    for (const QByteArray& stored : {lacking, QByteArray("not json"), QByteArray()}) {
        defaults->setData(preferencesKey, stored);
        const auto store = persistentStore();
        EXPECT_EQ(ClipCoding::encodePreferences(store->prefs()), defaultRecord) << stored.toStdString();
        EXPECT_EQ(defaults->data(preferencesKey), stored);
    }
    // A string where data is expected also falls back to the defaults and is left in the settings.
    defaults->setString(preferencesKey, QStringLiteral("glass"));
    const auto store = persistentStore();
    EXPECT_EQ(ClipCoding::encodePreferences(store->prefs()), defaultRecord);
    EXPECT_EQ(defaults->string(preferencesKey), QStringLiteral("glass"));
}

// validLimit accepts only ASCII digits with nothing around them, leading zeros allowed, and a
// value from 1 to 1000000; signs, spaces, separators, a trailing newline, the escaped byte strings
// and a number too large for 64 bits all give no value.
TEST(StoreLimitTest, ValidLimitTakesOnlyPlainDecimalDigitsInRange)
{
    const struct {
        const char* text;
        std::optional<int> limit;
    } cases[] = {
        {"1", 1},          {"007", 7},           {"1000000", 1000000}, {"00000000000000000000001", 1},
        {" 5", {}},        {"5 ", {}},           {"+5", {}},           {"1.0", {}},
        {"1,000", {}},     {"5\n", {}},          {"\xd9\xa3", {}},     {"\xef\xbc\x95", {}},
        {"9223372036854775808", {}},
    };
    // The text is quoted in the failure message so leading and trailing spaces stay visible.
    for (const auto& c : cases)
        EXPECT_EQ(Store::validLimit(QString::fromUtf8(c.text)), c.limit) << '"' << c.text << '"';
}

// With the default limit of 50, a 60-clip file loses its ten oldest by date, not its first ten in
// history order; the merge emits one removal and saves the trimmed list.
TEST_F(StoreTest, LaunchMergeTrimsTheOldestByDateAndRewrites)
{
    std::vector<Clip> file = TestClips::textClips(60);
    for (size_t i = 0; i < file.size(); ++i)
        file[i].date = double((i * 37) % 60);  // dates out of history order
    writeHistory(file);
    QSet<QUuid> oldest;
    std::vector<Clip> kept;
    for (const Clip& clip : file) {
        // The ten clips dated 0 to 9 are exactly those beyond the limit of 50.
        if (clip.date < 10)
            oldest.insert(clip.id);
        else
            kept.push_back(clip);
    }

    const auto store = persistentStore();
    // Attached before waiting, so the removal delivered by the launch merge is recorded.
    Callbacks callbacks(*store);
    store->waitForBackgroundWork();
    // A single removal set shows the trim is reported once, not clip by clip.
    EXPECT_EQ(callbacks.removals, std::vector<QSet<QUuid>>{oldest});
    // The kept clips stay in their file order, not in date order.
    EXPECT_EQ(listed(*store), kept);
    EXPECT_EQ(savedHistory(), kept);
}

// The files a launch kept beside the history before a limit trimmed it.
QStringList untrimmedFiles(const QString& historyPath)
{
    const QFileInfo history(historyPath);
    return history.dir().entryList({history.fileName() + QStringLiteral(".untrimmed-*")}, QDir::Files);
}

// A limit that was not stored trims to 50 only after the whole history is kept
// beside it; a settings file that cannot be used trims nothing until a limit is set.
TEST_F(StoreTest, ALimitThatWasNotStoredNeverCostsTheHistory)
{
    const std::vector<Clip> file = TestClips::textClips(60);
    const QString settingsFile = folder.filePath(QStringLiteral("settings.conf"));
    const QString linked = folder.filePath(QStringLiteral("linked.conf"));
    // Returns a maker that writes these bytes at the given path; it succeeds only if the file
    // opens and every byte is written.
    const auto bytes = [](QByteArray content) {
        return [content](const QString& path) {
            QFile settings(path);
            return settings.open(QIODevice::WriteOnly) && settings.write(content) == content.size();
        };
    };
    // Returns a maker that places a symbolic link at the path pointing to the given target, which
    // may not exist.
    const auto link = [](const QString& to) { return [to](const QString& path) { return QFile::link(to, path); }; };
    // The link target is written once, before the loop, with a valid limit of 55.
    ASSERT_TRUE(bytes("[General]\nhistoryLimit=55\n")(linked));
    // A limit of 50 with kept set means the value was unusable and the store fell back; no limit
    // means the settings file itself could not be read.
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
        std::optional<int> limit;  // none: the settings file cannot be used
        bool kept;
    } cases[] = {
        {"a whole number with a fraction", bytes("[General]\nhistoryLimit=60.0\n"), 60, false},
        {"a valid limit", bytes("[General]\nhistoryLimit=55\n"), 55, false},
        {"a link to a valid limit", link(linked), 55, false},
        {"absent", bytes("[General]\n"), 50, true},
        {"negative", bytes("[General]\nhistoryLimit=-1\n"), 50, true},
        {"an exponent", bytes("[General]\nhistoryLimit=1e23\n"), 50, true},
        {"random bytes", bytes(QByteArray("\x8f\0[\xff=\n\x01historyLimit\xfe", 15)), 50, true},
        {"a folder for a settings file", [](const QString& path) { return QDir().mkdir(path); }, std::nullopt, false},
        {"a FIFO for a settings file",
         [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }, std::nullopt, false},
        {"a link to nothing", link(folder.filePath(QStringLiteral("missing.conf"))), std::nullopt, false},
    };
    // Cases share the folder, so each starts from a freshly written history and an empty settings
    // path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(historyFolder).removeRecursively();
        // The earlier case may have left a file, a FIFO or a link at the settings path, which
        // QFile::remove takes away; a folder needs the recursive removal on the next line.
        QFile::remove(settingsFile);
        QDir(settingsFile).removeRecursively();
        writeHistory(file);
        ASSERT_TRUE(c.make(settingsFile));
        // Built directly rather than through the fixture so the settings come from the file this
        // case made.
        const auto store =
            std::make_unique<Store>(Store::Mode::Persistent, pasteboard, std::make_shared<Defaults>(settingsFile), historyPath);
        store->waitForBackgroundWork();
        EXPECT_EQ(store->historyLimit(), c.limit);
        // The expected count is the limit capped at the file's 60 clips; with no usable limit
        // value_or gives 60, so nothing is trimmed: a limit of 55 leaves 55, no limit leaves 60.
        EXPECT_EQ(store->clips().size(), size_t(std::min(60, c.limit.value_or(60))));
        // The saved file always matches what the store holds, trimmed or not.
        EXPECT_EQ(savedHistory()->size(), store->clips().size());
        const QStringList kept = untrimmedFiles(historyPath);
        // A stored, valid limit, and an unusable settings file, keep no copy and show no message.
        if (!c.kept) {
            EXPECT_TRUE(kept.isEmpty());
            EXPECT_TRUE(store->message().isEmpty());
        } else {
            ASSERT_EQ(kept.size(), 1);
            // The entry list gives bare names, so the folder is joined back on.
            const QString keptPath = historyFolder + QLatin1Char('/') + kept.first();
            QFile keptFile(keptPath);
            ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
            // The kept copy holds all 60 clips of the original file, before trimming.
            EXPECT_EQ(ClipCoding::decodeClips(keptFile.readAll()), file);
            EXPECT_TRUE(store->message().contains(keptPath)) << store->message().toStdString();
        }
        // Only the unusable-settings cases go on to check captures and a later limit.
        if (c.limit)
            continue;
        // Captures add to the whole history; a limit the user sets trims it.
        store->append(TestClips::textClip(QStringLiteral("captured")));
        store->waitForBackgroundWork();
        // 60 loaded plus one capture: with no limit nothing is trimmed.
        EXPECT_EQ(savedHistory()->size(), 61u);
        store->setHistoryLimit(50);
        store->waitForBackgroundWork();
        // Once the user sets 50, the history is trimmed and saved.
        EXPECT_EQ(savedHistory()->size(), 50u);
    }
}

// Launch deletes only files named after the history with ".saving-" and a UUID, in either letter
// case, and keeps other names even if they look similar.
TEST_F(StoreTest, LaunchRemovesWhatKilledSavesLeftAndNothingElse)
{
    writeHistory(TestClips::textClips(3));
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QStringList leftovers{QStringLiteral("history.json.saving-") + uuid,
                                QStringLiteral("history.json.saving-") + uuid.toUpper()};
    // A non-UUID suffix, another base name, and a kept unreadable copy must all survive the
    // launch.
    const QStringList others{QStringLiteral("history.json.saving-notes"), QStringLiteral("other.json.saving-") + uuid,
                             QStringLiteral("history.json.unreadable-20260101T000000Z")};
    for (const QString& name : leftovers + others) {
        QFile item(historyFolder + QLatin1Char('/') + name);
        ASSERT_TRUE(item.open(QIODevice::WriteOnly));
        // Each file is given content so its removal cannot be put down to being empty.
        item.write("[]");
    }
    const auto store = persistentStore();
    store->waitForBackgroundWork();
    // The leftover files do not change what is loaded.
    EXPECT_EQ(store->clips().size(), 3u);
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(historyFolder + QLatin1Char('/') + name)) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(historyFolder + QLatin1Char('/') + name)) << name.toStdString();
}

// Thirty clips fit the default limit of 50, so the launch must not rewrite the file; fileState
// captures its state for the comparison.
TEST_F(StoreTest, LaunchLoadWithinTheLimitLeavesTheFileAlone)
{
    writeHistory(TestClips::textClips(30));
    const auto before = fileState(historyPath);
    const auto store = persistentStore();
    store->waitForBackgroundWork();
    EXPECT_EQ(store->clips().size(), 30u);
    EXPECT_EQ(fileState(historyPath), before);
}

// When dates tie at the trim boundary, the clip earlier in history order goes first: with dates 1,
// 1, 2 and a limit of 2 the first clip is removed; with 2, 1, 1 the second.
TEST_F(StoreTest, EqualDatesAtTheLimitRemoveTheEarlierInHistoryFirst)
{
    const struct {
        const char* name;
        std::vector<double> dates;
        int limit;
        std::vector<int> removed;
    } cases[] = {
        {"pair first", {1, 1, 2}, 2, {0}},
        {"pair last", {2, 1, 1}, 2, {1}},
        {"all equal", {1, 1, 1}, 1, {0, 1}},
        {"pair split by the limit", {3, 1, 2, 1}, 2, {1, 3}},
    };
    for (const auto& c : cases) {
        std::vector<Clip> clips = TestClips::textClips(int(c.dates.size()));
        for (size_t i = 0; i < clips.size(); ++i)
            clips[i].date = c.dates[i];
        std::vector<Clip> expected;
        for (size_t i = 0; i < clips.size(); ++i)
            if (std::find(c.removed.begin(), c.removed.end(), int(i)) == c.removed.end())
                expected.push_back(clips[i]);
        // A transient store keeps the check to ordering, with no file involved.
        const auto store = transientStore();
        store->setClips(clips);
        store->setHistoryLimit(c.limit);
        EXPECT_EQ(listed(*store), expected) << c.name;
    }
}

// erase is called before the launch load has been delivered; the loaded clips must not come back,
// and the file is saved as an empty list.
TEST_F(StoreTest, EraseWhileTheLaunchLoadIsPendingDropsTheLoadedClips)
{
    writeHistory(TestClips::textClips(5));
    const auto store = persistentStore();
    store->erase();
    store->waitForBackgroundWork();
    EXPECT_TRUE(store->clips().empty());
    EXPECT_EQ(savedHistory(), std::vector<Clip>());
}

// A clip appended while the launch load is still pending ends up after the file's clips once the
// merge arrives, and the saved file holds both.
TEST_F(StoreTest, ClipAppendedBeforeTheLaunchMergeIsSavedWithTheLoadedClips)
{
    const std::vector<Clip> file = TestClips::textClips(40);
    const Clip early = TestClips::textClip(QStringLiteral("copied during the load"), 1000);
    writeHistory(file);
    {
        // The store goes away before the merge is delivered, as a killed process
        // would: the file must still hold every clip it held.
        const auto store = persistentStore();
        // The store is destroyed without waiting, so the merge never arrives.
        store->append(early);
    }
    // The file still holds exactly its own 40 clips: neither lost nor replaced by the early clip
    // alone.
    EXPECT_EQ(savedHistory(), file);

    const auto store = persistentStore();
    // This time the load completes, so the early clip is merged after the loaded ones.
    store->append(early);
    store->waitForBackgroundWork();
    std::vector<Clip> expected = file;
    expected.push_back(early);
    EXPECT_EQ(listed(*store), expected);
    EXPECT_EQ(savedHistory(), expected);
}

// A quit while the history is still read waits for it and saves what was copied
// meanwhile with it, whether the newest clips already showed or not.
TEST_F(StoreTest, AQuitDuringTheLaunchLoadSavesTheHistoryWithWhatWasCopied)
{
    // 6000 clips under a limit of 10000: large enough not to load at once, and nothing is trimmed.
    const std::vector<Clip> file = TestClips::textClips(6000);
    const Clip copied = TestClips::textClip(QStringLiteral("copied during the load"), 100000);
    std::vector<Clip> expected = file;
    expected.push_back(copied);
    defaults->setInteger(limitKey, 10000);
    // Each form writes the same clips in a different file layout, and the result must not depend
    // on it.
    for (const HistoryForms::Form& form : HistoryForms::all()) {
        SCOPED_TRACE(form.name);
        QDir(historyFolder).removeRecursively();
        writeHistory(form.write(file));
        {
            const auto store = persistentStore();
            // Appended before the load is delivered, so the launch is still unfinished.
            store->append(copied);
            EXPECT_FALSE(store->isLaunchFinished());
            // finishLaunch completes the launch without returning to the event loop, so the listed
            // clips include the file's clips and the copy at once.
            store->finishLaunch();
            EXPECT_TRUE(store->isLaunchFinished());
            EXPECT_EQ(listed(*store), expected);
        }
        // Checked after the store is destroyed: the save made on the way out holds the whole
        // history.
        EXPECT_EQ(savedHistory(), expected);
    }
}

// Whichever form the history file takes, the launch makes the history, and saves
// the file, exactly as it does from the program's own compact form of the same clips.
TEST_F(StoreTest, EveryFormOfTheFileLaunchesAsTheCompactFormDoes)
{
    // Thirty clips with two tricky texts: one with quotes, braces, brackets, a newline, a tab and
    // non-ASCII characters, one made of backslashes and quotes, which test how records are split
    // and escaped.
    std::vector<Clip> file = TestClips::textClips(30);
    file[3] = TestClips::textClip(QStringLiteral("say \"hi\"\n\t},{\"id\":\"x\", [1, 2]: café 🙂"), 3);
    file[7] = TestClips::textClip(QStringLiteral("\\\"\\"), 7);
    const Clip copied = TestClips::textClip(QStringLiteral("copied during the load"), 1000);
    // Each moment sets a limit and an optional change made before the launch load is delivered.
    const struct {
        const char* name;
        int limit;
        std::function<void(Store&)> meanwhile;
    } moments[] = {
        {"no change", 50, {}},
        {"a capture", 50, [&](Store& store) { store.append(copied); }},
        {"a purge", 50, [&](Store& store) { store.purge(file[12].id); }},
        {"an erase", 50, [](Store& store) { store.erase(); }},
        {"over the limit", 20, {}},
        {"over the limit with a capture", 20, [&](Store& store) { store.append(copied); }},
        {"the limit lowered", 50, [](Store& store) { store.setHistoryLimit(10); }},
    };
    // For each moment the first form sets the expected history and save, and every later form must
    // match it.
    for (const auto& moment : moments) {
        defaults->setInteger(limitKey, moment.limit);
        // What the compact form, the first, gives: the history, and the bytes saved
        // (none when the file is left as it is).
        std::optional<std::vector<Clip>> expected;
        std::optional<QByteArray> expectedSave;
        for (const HistoryForms::Form& form : HistoryForms::all()) {
            SCOPED_TRACE(std::string(moment.name) + ", " + form.name);
            QDir(historyFolder).removeRecursively();
            writeHistory(form.write(file));
            // The file's state before launch, kept to tell a rewrite from a file left in place.
            const auto written = fileState(historyPath);
            std::vector<Clip> history;
            {
                const auto store = persistentStore();
                if (moment.meanwhile)
                    moment.meanwhile(*store);
                store->waitForBackgroundWork();
                history = listed(*store);
            }
            const auto saved = fileState(historyPath);
            ASSERT_TRUE(written && saved);
            // A new inode means the file was replaced by a save; the saved bytes are then compared
            // across forms, otherwise there is no save to compare.
            const std::optional<QByteArray> save =
                saved->inode != written->inode ? std::optional(saved->bytes) : std::nullopt;
            if (!expected) {
                expected = history;
                expectedSave = save;
                continue;
            }
            EXPECT_EQ(history, *expected);
            EXPECT_EQ(save, expectedSave);
            // When no form saved, the file's bytes must be exactly what was written, not merely
            // decode the same.
            if (!save) {
                EXPECT_EQ(saved->bytes, written->bytes);
            }
        }
    }
}

// A large history shows its newest clips before the rest is read. Whatever is done
// to the history while they show holds once the rest arrives, as it does for a
// history read at once, and the file is saved only where the history changed.
TEST_F(StoreTest, ChangesWhileTheNewestOfALargeHistoryShowHoldAfterTheMerge)
{
    // 6000 clips, encoded to over 1 MiB, so the newest are shown before the rest is read.
    std::vector<Clip> file = TestClips::textClips(6000);
    const Clip copied = TestClips::textClip(QStringLiteral("copied during the load"), 100000);
    const auto without = [](std::vector<Clip> clips, size_t index) {
        clips.erase(clips.begin() + qsizetype(index));
        return clips;
    };
    std::vector<Clip> repeated = file;
    // The newest record reuses the id of record 10; since the first record of an id wins, the
    // newest is dropped, giving the list without index 5999.
    repeated.back().id = repeated[10].id;  // the first record of an id wins
    QByteArray broken = ClipCoding::encodeClips(file);
    // Breaks the first "date": in the encoding, which belongs to the oldest record, so the newest
    // records still parse while the whole file is unreadable.
    broken.replace(broken.indexOf("\"date\":"), 7, "\"date\" ");  // the oldest record
    std::vector<Clip> captured = file;
    captured.push_back(copied);
    const struct {
        const char* name;
        std::vector<Clip> written;
        QByteArray bytes;  // instead of `written` when set
        std::function<void(Store&)> meanwhile;
        std::vector<Clip> expected;
        // The expected field is the final history; saved tells whether the file must then equal
        // it.
        bool saved;  // else the file is as it was, or moved aside when unreadable
    } cases[] = {
        {"nothing", file, {}, {}, file, false},
        {"capture", file, {}, [&](Store& store) { store.append(copied); }, captured, true},
        {"purge a shown clip", file, {}, [&](Store& store) { store.purge(file.back().id); }, without(file, 5999), true},
        {"erase", file, {}, [](Store& store) { store.erase(); }, {}, true},
        {"repeated id", repeated, {}, {}, without(repeated, 5999), false},
        {"unreadable", {}, broken, {}, {}, false},
    };
    // Keeps the 6000 clips below the limit so no trim interferes.
    defaults->setInteger(limitKey, 10000);
    for (const auto& c : cases) {
        // Removes every file in the folder, including a copy moved aside by an earlier unreadable
        // case.
        for (const QString& name : QDir(historyFolder).entryList(QDir::Files))
            QFile::remove(historyFolder + QLatin1Char('/') + name);
        const QByteArray bytes = c.bytes.isEmpty() ? ClipCoding::encodeClips(c.written) : c.bytes;
        // Below 1 MiB the file is read whole and nothing would be shown early, so this guards the
        // test's premise.
        ASSERT_GT(bytes.size(), 1 << 20) << c.name << ": too small to show its newest first";
        writeHistory(bytes);
        const auto before = fileState(historyPath);
        const auto store = persistentStore();
        std::vector<Clip> shown;
        // The first clipsChanged with clips records what was shown and runs the change while the
        // rest is still unread; later emissions are ignored.
        QObject::connect(store.get(), &Store::clipsChanged, store.get(), [&] {
            if (!shown.empty() || store->clips().empty())
                return;
            shown = listed(*store);
            if (c.meanwhile)
                c.meanwhile(*store);
        });
        store->waitForBackgroundWork();
        // The broken bytes encode the plain file, so the shown clips are compared with it.
        const std::vector<Clip>& source = c.bytes.isEmpty() ? c.written : file;
        ASSERT_FALSE(shown.empty()) << c.name;
        // Fewer than all shown proves the early view was partial.
        ASSERT_LT(shown.size(), source.size()) << c.name;
        // What was shown early is exactly the newest tail of the file, in order.
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), source.end() - qsizetype(shown.size()))) << c.name;
        EXPECT_EQ(listed(*store), c.expected) << c.name;
        if (c.saved)
            EXPECT_EQ(savedHistory(), c.expected) << c.name;
        else if (c.bytes.isEmpty())
            EXPECT_EQ(fileState(historyPath), before) << c.name;
        else
            EXPECT_FALSE(QFileInfo::exists(historyPath)) << c.name << ": the unreadable file stays in place";
    }
}

// Read newest first, a large history leaves the rest until asked (waiting for the
// queues would wait for a read begun anyway); a small one is read whole at once.
// A clip copied meanwhile follows the file's clips.
TEST_F(StoreTest, NewestFirstReadsTheRestOfALargeHistoryOnlyWhenAsked)
{
    // With NewestFirst, the large history stays unfinished until readRestOfHistory or finishLaunch
    // is called; the small one is finished once the queue is idle.
    const std::vector<Clip> large = TestClips::textClips(6000);
    const std::vector<Clip> small = TestClips::textClips(10);
    const Clip copied = TestClips::textClip(QStringLiteral("copied while the rest waits"), 100000);
    std::vector<Clip> largeCopied = large;
    largeCopied.push_back(copied);
    const struct {
        const char* name;
        const std::vector<Clip>& written;
        bool copy;
        std::vector<Clip> expected;
        bool held;
        // Pointer to the Store method each case calls to ask for the rest.
        void (Store::*ask)();  // a quit finishes the launch at once
    } cases[] = {
        {"large", large, false, large, true, &Store::readRestOfHistory},
        {"large, a copy meanwhile", large, true, largeCopied, true, &Store::readRestOfHistory},
        {"large, finished at once", large, true, largeCopied, true, &Store::finishLaunch},
        {"small", small, false, small, false, &Store::readRestOfHistory},
    };
    defaults->setInteger(limitKey, 10000);
    for (const auto& c : cases) {
        writeHistory(c.written);
        const auto store = persistentStore(Store::LaunchRead::NewestFirst);
        store->waitForBackgroundWork();
        EXPECT_EQ(store->isLaunchFinished(), !c.held) << c.name;
        // While held, the newest clips are listed and end with the file's last clip.
        if (c.held) {
            ASSERT_FALSE(store->clips().empty()) << c.name << ": the newest show meanwhile";
            EXPECT_LT(store->clips().size(), c.written.size()) << c.name;
            EXPECT_EQ(store->clips().back().id, c.written.back().id) << c.name;
        }
        if (c.copy)
            store->append(copied);
        ((*store).*c.ask)();
        // finishLaunch completes synchronously, before any waiting; readRestOfHistory only
        // completes after the wait.
        if (c.ask == &Store::finishLaunch) {
            EXPECT_TRUE(store->isLaunchFinished()) << c.name;
        }
        store->waitForBackgroundWork();
        EXPECT_TRUE(store->isLaunchFinished()) << c.name;
        EXPECT_EQ(listed(*store), c.expected) << c.name;
        // The copy made while the rest waited follows all the file's clips, both in memory and on
        // disk.
        EXPECT_EQ(savedHistory(), c.expected) << c.name;
    }
}

TEST_F(StoreTest, SaveAskedForJustBeforeTheStoreEndsIsWritten)
{
    // Enough clips that the first save, which encodes them all, is still running
    // when the store goes away with the next save queued behind it.
    std::vector<Clip> expected = TestClips::textClips(20000);
    writeHistory(expected);
    // Raises the limit above 20000 so no trim changes the list.
    defaults->setInteger(QStringLiteral("historyLimit"), 30000);
    {
        const auto store = persistentStore();
        store->waitForBackgroundWork();
        // Two appends back to back: the second save is queued behind the first, which is still
        // encoding when the store is destroyed.
        for (int n = 0; n < 2; ++n) {
            expected.push_back(TestClips::textClip(QStringLiteral("late %1").arg(n), 100000 + n));
            store->append(expected.back());
        }
    }
    // Both late clips are on disk, so destruction waits for queued saves too.
    EXPECT_EQ(savedHistory(), expected);
}

// An unreadable file loads nothing, yet a clip appended during the load is saved alone rather than
// lost.
TEST_F(StoreTest, ClipAppendedBeforeAFailedLoadIsStillSaved)
{
    writeHistory(QByteArray("not a history"));
    const Clip early = TestClips::textClip(QStringLiteral("copied during the load"), 1000);
    const auto store = persistentStore();
    store->append(early);
    store->waitForBackgroundWork();
    EXPECT_EQ(savedHistory(), std::vector<Clip>{early});
}

// Saves never read the clips: each change goes to the persistence queue, which
// writes from the file's records. However changes follow each other there, the
// file ends as the full encoding of the history.
TEST_F(StoreTest, ChangesInQuickSuccessionEndAsTheFullEncoding)
{
    writeHistory(TestClips::textClips(30));
    const auto store = persistentStore();
    store->waitForBackgroundWork();
    for (int n = 0; n < 40; ++n) {
        store->append(TestClips::textClip(QStringLiteral("copy %1").arg(n), 1000 + n));
        if (n == 10)
            store->purge(store->clips()[20].id);
        if (n == 20)
            store->setHistoryLimit(35);  // trims the oldest on every copy from here
        if (n == 30)
            store->setClips(std::vector<Clip>(store->clips().rbegin(), store->clips().rend()));
    }
    store->waitForBackgroundWork();
    const auto saved = fileState(historyPath);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->bytes, ClipCoding::encodeClips(listed(*store)));
}

// Where the records cannot be copied from the file (one in another form, or one
// written over by another program), the history is saved whole from memory.
TEST_F(StoreTest, HistoryWhoseRecordsCannotBeCopiedIsSavedWhole)
{
    const std::vector<Clip> file = TestClips::textClips(6);
    const struct {
        const char* name;
        QByteArray written;
        bool overwritten;
    } cases[] = {
        {"a file in another form", "[ " + ClipCoding::encodeClips(file).mid(1), false},
        {"written over in place", ClipCoding::encodeClips(file), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeHistory(c.written);
        const auto store = persistentStore();
        store->waitForBackgroundWork();
        store->append(TestClips::textClip(QStringLiteral("first"), 1000));
        store->waitForBackgroundWork();
        // Between the two appends, another writer replaces the file content in place with an empty
        // list.
        if (c.overwritten) {
            QFile other(historyPath);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
            other.write("[]");
        }
        store->append(TestClips::textClip(QStringLiteral("second"), 1001));
        store->waitForBackgroundWork();
        std::vector<Clip> expected = file;
        // The two appended clips are read back from the store and follow the six from the file.
        expected.push_back(store->clips()[6]);
        expected.push_back(store->clips()[7]);
        ASSERT_EQ(listed(*store), expected);
        const auto saved = fileState(historyPath);
        ASSERT_TRUE(saved);
        // The saved bytes are the compact encoding, so the "[]" written over the file did not
        // leave the saved history empty.
        EXPECT_EQ(saved->bytes, ClipCoding::encodeClips(expected));
        EXPECT_TRUE(store->message().isEmpty()) << store->message().toStdString();
    }
}

// Purging an id not in the history still bumps privacyGeneration, emits one removal with that id,
// one stackOrFocusChanged, and rewrites the file with the same clips.
TEST_F(StoreTest, PurgeOfAnUnknownIdStillCountsNotifiesAndSaves)
{
    const std::vector<Clip> clips = TestClips::textClips(2);
    writeHistory(clips);
    const auto store = persistentStore();
    store->waitForBackgroundWork();
    const auto before = fileState(historyPath);
    const int generation = store->privacyGeneration();
    Callbacks callbacks(*store);

    const QUuid unknown = QUuid::createUuid();
    store->purge(unknown);
    store->waitForBackgroundWork();
    EXPECT_EQ(store->privacyGeneration(), generation + 1);
    EXPECT_EQ(callbacks.removals, std::vector<QSet<QUuid>>{{unknown}});
    EXPECT_EQ(callbacks.shelves, 1);
    EXPECT_EQ(listed(*store), clips);
    const auto after = fileState(historyPath);
    ASSERT_TRUE(before && after);
    // A new inode shows the file was replaced although its content is unchanged.
    EXPECT_NE(after->inode, before->inode) << "the file was not rewritten";
    EXPECT_EQ(savedHistory(), clips);
}

// Erasing an empty history still emits a removal with an empty set, two stackOrFocusChanged
// signals, and saves an empty list.
TEST_F(StoreTest, EraseOfAnEmptyHistoryNotifiesAndSavesAnEmptyArray)
{
    const auto store = persistentStore();
    store->waitForBackgroundWork();
    Callbacks callbacks(*store);
    store->erase();
    store->waitForBackgroundWork();
    EXPECT_EQ(callbacks.removals, std::vector<QSet<QUuid>>{QSet<QUuid>()});
    EXPECT_EQ(callbacks.shelves, 2);
    EXPECT_EQ(savedHistory(), std::vector<Clip>());
}

// Setting the limit to its current value still rewrites the file, seen as a new inode.
TEST_F(StoreTest, SettingTheSameLimitStillSaves)
{
    writeHistory(TestClips::textClips(3));
    const auto store = persistentStore();
    store->waitForBackgroundWork();
    const auto before = fileState(historyPath);
    store->setHistoryLimit(store->historyLimit());
    store->waitForBackgroundWork();
    const auto after = fileState(historyPath);
    ASSERT_TRUE(before && after);
    EXPECT_NE(after->inode, before->inode);
}

// Trims move every clip down in place; purges early or late in the history move some.
TEST_F(StoreTest, EveryClipIsFoundByIdAfterTrimsAndPurges)
{
    // Twelve clips in a transient store; each step must keep clip(id) pointing at the element
    // inside clips(), and give null for every id removed so far.
    const auto store = transientStore();
    store->setClips(TestClips::textClips(12));
    QSet<QUuid> gone;
    const auto purge = [&](size_t index) {
        gone.insert(store->clips()[index].id);
        store->purge(store->clips()[index].id);
    };
    int next = 100;
    const auto append = [&] {
        // At ten clips the next append trims the oldest, so its id is recorded as gone first.
        if (store->clips().size() == 10)
            gone.insert(store->clips().front().id);  // the oldest, trimmed at the limit
        store->append(TestClips::textClip(QStringLiteral("new %1").arg(next), next));
        ++next;
    };
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"limit trims the two oldest", [&] {
             // The two oldest of twelve are removed by lowering the limit to 10.
             gone.insert(store->clips()[0].id);
             gone.insert(store->clips()[1].id);
             store->setHistoryLimit(10);
         }},
        {"capture trims the oldest", append},
        {"purge near the end", [&] { purge(8); }},
        {"capture after a purge near the end", append},
        {"purge near the start", [&] { purge(1); }},
        {"capture after a purge near the start", append},
        {"capture again", append},
    };
    for (const auto& [name, step] : steps) {
        step();
        for (const Clip& clip : store->clips())
            EXPECT_EQ(store->clip(clip.id), &clip) << name;
        for (const QUuid& id : gone)
            EXPECT_EQ(store->clip(id), nullptr) << name;
    }
    // The lowered limit of 10 holds after all captures and purges.
    EXPECT_EQ(store->clips().size(), 10u);
}

// A transient store makes changes of every kind yet creates no history folder, no settings keys
// and no settings file.
TEST_F(StoreTest, TransientStoreWritesNoFileAndNoSettings)
{
    const auto store = transientStore();
    for (const Clip& clip : TestClips::textClips(5))
        store->append(clip);
    Preferences ink;
    ink.theme = Theme::Ink;
    store->setPrefs(ink);
    store->setHistoryLimit(3);
    store->erase();
    store->waitForBackgroundWork();
    EXPECT_FALSE(QFileInfo::exists(historyPath));
    EXPECT_FALSE(QFileInfo::exists(historyFolder));
    EXPECT_FALSE(defaults->contains(limitKey));
    EXPECT_FALSE(defaults->contains(preferencesKey));
    EXPECT_FALSE(QFileInfo::exists(defaults->filePath()));
}

TEST_F(StoreTest, FolderThatCannotBeCreatedShowsTheSaveMessage)
{
    // A plain file where the history folder should be.
    QFile blocker(historyFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto store = persistentStore();
    // The clip stays in memory although saving fails.
    store->append(TestClips::textClip(QStringLiteral("kept in memory"), 1));
    store->waitForBackgroundWork();
    const QString prefix = QStringLiteral("History could not be saved: ");
    EXPECT_TRUE(store->message().startsWith(prefix)) << store->message().toStdString();
    // The message carries detail after the prefix, not just the prefix.
    EXPECT_GT(store->message().size(), prefix.size());
    EXPECT_EQ(store->clips().size(), 1u);
}

// What the log receives; written from the persistence queue.
struct LogCapture {
    // Guards the lines, since the handler runs on the persistence queue's thread while the test
    // reads them.
    static inline std::mutex mutex;
    static inline QStringList lines;
    // The previous handler is restored in the destructor, which also resets the filter rules set
    // by the test.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context,
                                                                const QString& message) {
        std::lock_guard lock(mutex);
        lines << QString::fromLatin1(context.category) + QStringLiteral(": ") + message;
    });
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules({});
    }
    QStringList take()
    {
        std::lock_guard lock(mutex);
        // Returns the lines gathered so far and empties the list, so each round sees only its own.
        return std::exchange(lines, {});
    }
};

// Without the category enabled a failed save logs nothing; with it, one line naming the history
// path and ending with the detail shown in the message.
TEST_F(StoreTest, SaveFailureDetailIsLoggedOnlyWhenTurnedOn)
{
    // A plain file in place of the history folder makes every save fail.
    QFile blocker(historyFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogCapture log;
    for (const bool turnedOn : {false, true}) {
        // An empty rule string turns the info category back off for the first round.
        QLoggingCategory::setFilterRules(turnedOn ? QStringLiteral("tezmorin.core.info=true") : QString());
        const auto store = persistentStore();
        store->append(TestClips::textClip(QStringLiteral("kept in memory"), 1));
        store->waitForBackgroundWork();
        // The detail is the message text after the first ": ", following "History could not be
        // saved".
        const QString detail = store->message().section(QStringLiteral(": "), 1);
        ASSERT_FALSE(detail.isEmpty()) << turnedOn;
        const QStringList lines = log.take();
        if (!turnedOn) {
            EXPECT_EQ(lines, QStringList()) << "silent by default";
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        // The log line begins with the category and the history path being saved.
        EXPECT_TRUE(lines.front().startsWith(QStringLiteral("tezmorin.core: History save to ") + historyPath))
            << lines.front().toStdString();
        EXPECT_TRUE(lines.front().endsWith(detail)) << lines.front().toStdString();
    }
}

}  // namespace
}  // namespace tz
