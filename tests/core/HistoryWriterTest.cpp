#include "HistoryForms.h"
#include "TestClips.h"

#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
#include "core/HistoryLaunchRead.h"
#include "core/HistoryWriter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <functional>

namespace tz {
namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HistoryWriterTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("Tezmorin/history.json"));
    HistoryWriter writer;
};

// Every save writes exactly what a full encoding writes, whatever happened to the
// history since the save before.
TEST_F(HistoryWriterTest, EverySaveIsTheFullEncoding)
{
    using Edit = std::function<void(std::vector<Clip>&)>;
    const auto text = [](int n) { return TestClips::textClip(QStringLiteral("clip \"%1\"\n").arg(n), 100.0 + n); };
    const struct {
        const char* name;
        Edit edit;
    } steps[] = {
        {"first save", [](std::vector<Clip>&) {}},
        {"append", [&](std::vector<Clip>& c) { c.push_back(text(10)); }},
        {"append and trim the oldest", [&](std::vector<Clip>& c) { c.erase(c.begin()); c.push_back(text(11)); }},
        {"trim many", [](std::vector<Clip>& c) { c.erase(c.begin(), c.begin() + 3); }},
        {"purge in the middle", [](std::vector<Clip>& c) { c.erase(c.begin() + 2); }},
        {"merge puts new clips first", [&](std::vector<Clip>& c) { c.insert(c.begin(), {text(20), text(21)}); }},
        {"reverse", [](std::vector<Clip>& c) { std::reverse(c.begin(), c.end()); }},
        {"keep only the last", [](std::vector<Clip>& c) { c.erase(c.begin(), c.end() - 1); }},
        {"erase", [](std::vector<Clip>& c) { c.clear(); }},
        {"after an empty history", [&](std::vector<Clip>& c) { c.push_back(text(30)); }},
    };
    std::vector<Clip> clips = TestClips::textClips(8);
    clips.push_back(Clip::make({TestClips::payload({{QStringLiteral("public.png"), TestClips::encodedImage({3, 2}, "png")}})},
                               QStringLiteral("Viewer")));
    for (const auto& step : steps) {
        step.edit(clips);
        ASSERT_TRUE(writer.save(path, clips)) << step.name;
        EXPECT_EQ(contents(path), ClipCoding::encodeClips(clips)) << step.name;
    }
}

// A record saved before is copied from the file, not encoded again: a clip changed
// in memory under the same id keeps its saved record, until the file is not the
// one the writer left.
TEST_F(HistoryWriterTest, CopiesSavedRecordsOnlyFromItsOwnFile)
{
    std::vector<Clip> clips = TestClips::textClips(3);
    ASSERT_TRUE(writer.save(path, clips));
    const QByteArray saved = ClipCoding::encodeClips(clips);

    std::vector<Clip> changed = clips;
    changed[1].setTitle(QStringLiteral("changed in memory"));
    ASSERT_TRUE(writer.save(path, changed));
    EXPECT_EQ(contents(path), saved);

    // Another program rewrites the file: its bytes are no longer ours to copy.
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
    other.write(saved.left(saved.size() - 1) + " ]");
    other.close();
    ASSERT_TRUE(writer.save(path, changed));
    EXPECT_EQ(contents(path), ClipCoding::encodeClips(changed));

    // Nor is a file at another path.
    const QString elsewhere = folder.filePath(QStringLiteral("other/history.json"));
    changed[0].setTitle(QStringLiteral("changed too"));
    ASSERT_TRUE(writer.save(elsewhere, changed));
    EXPECT_EQ(contents(elsewhere), ClipCoding::encodeClips(changed));
}

// Changes told one by one, as the persistence queue hands them over, reach the file as a full encoding of the history they
// make, whether the file the writer left is still at its path or not.
TEST_F(HistoryWriterTest, ToldChangesAreSavedAsTheHistoryTheyMake)
{
    std::vector<Clip> clips = TestClips::textClips(5);
    ASSERT_TRUE(writer.save(path, clips));
    const auto removeIds = [&](std::initializer_list<size_t> places) {
        QSet<QUuid> ids;
        for (size_t place : places)
            ids.insert(clips[place].id);
        writer.apply(HistoryRemove{ids});
        std::erase_if(clips, [&](const Clip& clip) { return ids.contains(clip.id); });
    };
    const auto append = [&](const QString& text) {
        clips.push_back(TestClips::textClip(text, 50.0 + double(clips.size())));
        writer.apply(HistoryAppend{clips.back()});
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"trim the oldest and append", [&] { removeIds({0}); append(QStringLiteral("new")); }},
        {"purge in the middle and an id not in the history", [&] {
             writer.apply(HistoryRemove{{QUuid::createUuid()}});
             removeIds({2});
         }},
        {"the whole history anew, reordered", [&] {
             std::reverse(clips.begin(), clips.end());
             writer.apply(HistoryAssign{clips});
         }},
        {"two appends, one save", [&] { append(QStringLiteral("a")); append(QStringLiteral("b \"q\"")); }},
        {"the file removed by another program", [&] { QFile::remove(path); append(QStringLiteral("c")); }},
        {"erase", [&] { removeIds({0, 1, 2, 3, 4, 5}); }},
        {"after an empty history", [&] { append(QStringLiteral("d")); }},
        // Records are encoded where they are kept until the save: one of megabytes in
        // pages of its own, one that outgrows the room its size was guessed at (control
        // characters take six bytes each), and several that outgrow the room left
        // behind the records before them.
        {"a record of megabytes", [&] { append(QStringLiteral("large \"text\"\n").repeated(200000)); }},
        {"a record larger than its estimate", [&] { append(QString(300000, QChar(1))); }},
        {"records outgrowing their block", [&] {
             for (int i = 0; i < 6; ++i) {
                 append(QStringLiteral("short %1").arg(i));
                 append(QString(40000 + i, QChar(2)));
             }
         }},
    };
    for (const auto& step : steps) {
        step.change();
        ASSERT_EQ(writer.size(), clips.size()) << step.name;
        ASSERT_TRUE(writer.save(path)) << step.name;
        EXPECT_EQ(contents(path), ClipCoding::encodeClips(clips)) << step.name;
    }

    // Written over in place by another program: its records are not copied, and the
    // writer asks for the history anew.
    writer.append(TestClips::textClip(QStringLiteral("e"), 90));
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
    other.write("[]");
    other.close();
    const tl::expected<void, Failure> saved = writer.save(path);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, Failure::Kind::source);
    EXPECT_EQ(contents(path), "[]");
}

// The records of a loaded file are copied by the first save only where they are
// what the encoder writes; any other record is encoded anew. Excluded ids are left
// out, and a file changed since it was loaded is not adopted.
TEST_F(HistoryWriterTest, AdoptsOnlyLoadedRecordsItWouldWriteItself)
{
    std::vector<Clip> clips = TestClips::textClips(4);
    QByteArray json = ClipCoding::encodeClips(clips);
    const QByteArray id = clips[1].id.toByteArray(QUuid::WithoutBraces).toUpper();
    json.replace(id, id.toLower());  // read alike, written otherwise
    ASSERT_TRUE(HistoryFile::save(path, json));
    const HistoryLaunchRead::Result loaded = HistoryLaunchRead(path).read();
    ASSERT_EQ(loaded.status, HistoryLaunchRead::Status::Loaded);
    ASSERT_EQ(loaded.records.size(), clips.size());

    ASSERT_TRUE(writer.adopt(path, loaded.identity, loaded.records, {clips[2].id}));
    clips.erase(clips.begin() + 2);
    clips.push_back(TestClips::textClip(QStringLiteral("new"), 50));
    writer.append(clips.back());
    ASSERT_TRUE(writer.save(path));
    EXPECT_EQ(contents(path), ClipCoding::encodeClips(clips));

    // Every record is copied from the file now, those encoded anew too: a title
    // changed in memory does not reach it.
    std::vector<Clip> changed = clips;
    for (Clip& clip : changed)
        clip.setTitle(QStringLiteral("changed in memory"));
    ASSERT_TRUE(writer.save(path, changed));
    EXPECT_EQ(contents(path), ClipCoding::encodeClips(clips));

    HistoryWriter other;
    EXPECT_FALSE(other.adopt(path, loaded.identity, loaded.records, {})) << "the file was saved since";
    EXPECT_EQ(other.size(), 0u);
}

// A history another program wrote, spelled otherwise than the encoder spells it,
// is saved as the encoder writes it, and its records are never held encoded in
// memory beyond that save: it writes the encodings the load made (or encodes the
// records from the file when they were let go), the one after copies them.
TEST_F(HistoryWriterTest, ALoadedHistorySpelledOtherwiseIsSavedCanonicalWithoutHeldCopies)
{
    std::vector<Clip> clips = TestClips::textClips(4);
    clips[2] = TestClips::textClip(QStringLiteral("three \"quoted\"\n"), 7.6e8);
    const QByteArray canonical = ClipCoding::encodeClips(clips);
    const auto respelled = [](const QByteArray& json, const QString& spelling) {
        return QString::fromUtf8(json)
            .replace(QRegularExpression(QStringLiteral("(\"date\":-?\\d+)(?=[,}])")), spelling)
            .toUtf8();
    };
    std::vector<std::pair<std::string, QByteArray>> spellings = {
        {"whole dates with .0", respelled(canonical, QStringLiteral("\\1.0"))},
        {"whole dates with an exponent", respelled(canonical, QStringLiteral("\\1e0"))},
        {"whole dates with trailing zeros", respelled(canonical, QStringLiteral("\\1.000"))},
    };
    for (const HistoryForms::Form& form : HistoryForms::all())
        if (form.write(clips) != canonical)
            spellings.emplace_back(form.name, form.write(clips));
    const struct {
        const char* name;
        bool given, released;
    } encodings[] = {{"encoded from the file", false, false},
                     {"the load's encodings", true, false},
                     {"the load's encodings let go", true, true}};
    for (const auto& [name, json] : spellings) {
        for (const auto& encoding : encodings) {
            SCOPED_TRACE(name + ", " + encoding.name);
            ASSERT_TRUE(HistoryFile::save(path, json));
            HistoryLaunchRead::Result loaded = HistoryLaunchRead(path).read();
            ASSERT_EQ(loaded.status, HistoryLaunchRead::Status::Loaded);
            ASSERT_EQ(loaded.records.size(), clips.size());

            // A final newline leaves every record as the encoder writes it.
            const bool anyRespelled = std::any_of(loaded.records.begin(), loaded.records.end(),
                                                  [](const ClipCoding::RecordSpan& record) { return !record.exact; });
            HistoryWriter adopter;
            ASSERT_TRUE(adopter.adopt(path, loaded.identity, loaded.records, {},
                                      encoding.given ? std::move(loaded.respelled) : ClipCoding::Respelled()));
            if (encoding.released)
                adopter.releaseRespelled();
            EXPECT_EQ(adopter.heldBytes() > 0, anyRespelled && encoding.given && !encoding.released);
            ASSERT_TRUE(adopter.save(path));
            EXPECT_EQ(contents(path), canonical);
            EXPECT_EQ(adopter.heldBytes(), 0);

            // Copied from the file just written now, as the program's own records.
            std::vector<Clip> next = clips;
            next.erase(next.begin());
            next.push_back(TestClips::textClip(QStringLiteral("new"), 50));
            adopter.remove({clips.front().id});
            adopter.append(next.back());
            ASSERT_TRUE(adopter.save(path));
            EXPECT_EQ(contents(path), ClipCoding::encodeClips(next));
            EXPECT_EQ(adopter.heldBytes(), 0);
        }
    }
}

// Another program rewrites a loaded file before the first save: its records are not
// encoded from it, and the writer asks for the history anew.
TEST_F(HistoryWriterTest, ALoadedHistoryRewrittenBeforeTheFirstSaveIsAskedForAnew)
{
    const std::vector<Clip> clips = TestClips::textClips(3);
    QByteArray json = ClipCoding::encodeClips(clips);
    json.replace("\"date\":1,", "\"date\":1.0,");
    ASSERT_TRUE(HistoryFile::save(path, json));
    const HistoryLaunchRead::Result loaded = HistoryLaunchRead(path).read();
    ASSERT_EQ(loaded.status, HistoryLaunchRead::Status::Loaded);
    ASSERT_TRUE(writer.adopt(path, loaded.identity, loaded.records, {}));

    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(json + "\n");
    other.close();
    const tl::expected<void, Failure> saved = writer.save(path);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, Failure::Kind::source);
    ASSERT_TRUE(writer.save(path, clips));
    EXPECT_EQ(contents(path), ClipCoding::encodeClips(clips));
}

// Rewritten between the load and the adoption, the file is not adopted: the writer
// then holds only the clips told since, and none of its saves may write them
// alone over the history, whatever they are, until the history is assigned.
TEST_F(HistoryWriterTest, AFileChangedBeforeItsAdoptionIsNeverSavedInPart)
{
    const std::vector<Clip> clips = TestClips::textClips(5);
    ASSERT_TRUE(HistoryFile::save(path, ClipCoding::encodeClips(clips)));
    const HistoryLaunchRead::Result loaded = HistoryLaunchRead(path).read();
    ASSERT_EQ(loaded.status, HistoryLaunchRead::Status::Loaded);
    const QByteArray other = ClipCoding::encodeClips(clips) + "\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(other);
    file.close();

    const Clip copied = TestClips::textClip(QStringLiteral("copied"), 50);
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing", [] {}},
        {"a capture", [&] { writer.append(copied); }},
        {"a trim", [&] { writer.remove({clips[0].id, clips[1].id}); }},
    };
    for (const auto& [name, change] : changes) {
        EXPECT_FALSE(writer.adopt(path, loaded.identity, loaded.records, {})) << name;
        change();
        const tl::expected<void, Failure> saved = writer.save(path);
        ASSERT_FALSE(saved) << name;
        EXPECT_EQ(saved.error().kind, Failure::Kind::source) << name;
        EXPECT_EQ(contents(path), other) << name;
    }
    std::vector<Clip> history = clips;
    history.push_back(copied);
    writer.assign(history);
    ASSERT_TRUE(writer.save(path));
    EXPECT_EQ(contents(path), ClipCoding::encodeClips(history));
}

}  // namespace
}  // namespace tz
