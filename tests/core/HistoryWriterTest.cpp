#include "TestClips.h"

#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
#include "core/HistoryWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// A save reads only the ids of the clips it wrote before, and copies the others:
// what it holds of a large history is small. A stopped read gives nothing.
TEST_F(HistoryWriterTest, SnapshotCopiesOnlyClipsWithoutARecord)
{
    std::vector<Clip> clips = TestClips::textClips(5);
    ASSERT_TRUE(writer.save(path, clips));
    clips.erase(clips.begin());
    clips.push_back(TestClips::textClip(QStringLiteral("new"), 50));
    std::optional<HistoryWriter::Snapshot> snapshot = writer.snapshot(path, clips);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->fresh, std::vector<Clip>{clips.back()});
    EXPECT_EQ(snapshot->ids.size(), clips.size());
    ASSERT_TRUE(writer.save(path, *snapshot));
    EXPECT_EQ(contents(path), ClipCoding::encodeClips(clips));

    EXPECT_FALSE(writer.snapshot(path, clips, [] { return true; }));
    // Once the file is not the one it wrote, every clip is copied.
    ASSERT_TRUE(QFile::remove(path));
    snapshot = writer.snapshot(path, clips, [] { return false; });
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->fresh, clips);
    ASSERT_TRUE(writer.save(path, *snapshot));
    EXPECT_EQ(contents(path), ClipCoding::encodeClips(clips));
}

// The records of a loaded file are copied by the first save only where they are
// what the encoder writes; any other record is encoded anew.
TEST_F(HistoryWriterTest, AdoptsOnlyLoadedRecordsItWouldWriteItself)
{
    std::vector<Clip> clips = TestClips::textClips(4);
    QByteArray json = ClipCoding::encodeClips(clips);
    const QByteArray id = clips[1].id.toByteArray(QUuid::WithoutBraces).toUpper();
    json.replace(id, id.toLower());  // read alike, written otherwise
    ASSERT_TRUE(HistoryFile::save(path, json));
    const HistoryFile::LoadResult loaded = HistoryFile::load(path);
    ASSERT_EQ(loaded.status, HistoryFile::LoadStatus::Loaded);
    ASSERT_EQ(loaded.records.size(), clips.size());

    writer.adopt(path, loaded.identity, loaded.records, loaded.clips, [] { return true; });
    EXPECT_EQ(writer.snapshot(path, clips)->fresh, clips) << "a stopped adoption takes nothing";
    writer.adopt(path, loaded.identity, loaded.records, loaded.clips);
    clips.push_back(TestClips::textClip(QStringLiteral("new"), 50));
    const std::optional<HistoryWriter::Snapshot> snapshot = writer.snapshot(path, clips);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->fresh, (std::vector<Clip>{clips[1], clips.back()}));
    ASSERT_TRUE(writer.save(path, *snapshot));
    EXPECT_EQ(contents(path), ClipCoding::encodeClips(clips));
}

}  // namespace
}  // namespace tz
