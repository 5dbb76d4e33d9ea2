#include "HistoryForms.h"
#include "QtPrinters.h"
#include "TestClips.h"

#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
#include "core/HistoryLaunchRead.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tz {
namespace {

using Order = HistoryLaunchRead::Order;
using Reader = HistoryLaunchRead::Reader;
using Status = HistoryLaunchRead::Status;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

HistoryFile::FileIdentity identity(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? HistoryFile::identityOf(file.handle()).value_or(HistoryFile::FileIdentity{})
                                          : HistoryFile::FileIdentity{};
}

// A history file of the table: its bytes, and the records they hold.
struct History {
    std::string name;
    QByteArray bytes;
    std::vector<Clip> written;
    bool readable = true;
    bool newestFirst = false;  // the newest clips can be read from its end
};

// The large history in every form, with what lies at the edges of the readers.
std::vector<History> histories()
{
    const std::vector<Clip> large = HistoryForms::largeHistory();
    std::vector<History> histories;
    for (const HistoryForms::Form& form : HistoryForms::all()) {
        const std::string name = form.name;
        histories.push_back({name, form.write(large), large, true, name == "compact" || name == "dates written as .0"});
    }
    const std::vector<Clip> one = TestClips::textClips(1);
    histories.push_back({"empty", "[]", {}, true, false});
    histories.push_back({"one clip", ClipCoding::encodeClips(one), one, true, true});
    // The compact form up to a record past the middle, read by no part of the compact reader.
    QByteArray halfCompact = ClipCoding::encodeClips(large);
    halfCompact.insert(halfCompact.indexOf("\"date\":", halfCompact.size() / 2) + 7, ' ');
    histories.push_back({"refused by the compact reader half-way", halfCompact, large, true, true});
    const QByteArray compact = ClipCoding::encodeClips(large);
    histories.push_back({"unreadable", compact.left(compact.size() - 300), large, false, false});
    return histories;
}

// How the launch reads the file: whole from each reader on, or its newest clips first.
struct Path {
    const char* name;
    Order order;
    Reader first;
};
const Path paths[] = {
    {"compact reader", Order::Whole, Reader::Compact},
    {"general reader in parts", Order::Whole, Reader::GeneralInParts},
    {"general reader in one part", Order::Whole, Reader::GeneralInOnePart},
    {"newest first", Order::NewestFirst, Reader::Compact},
};
// Any file that can show its newest clips first does.
constexpr HistoryLaunchRead::Newest newest{0, 200, size_t(8) << 20};

// What a read along one path gave.
struct Read {
    std::vector<Clip> newest;  // the clips that came before the whole
    Status status = Status::Missing;
    std::vector<Clip> clips;
    bool indexed = true;  // each clip's id is indexed at its place
    std::vector<std::tuple<QUuid, qint64, qint64, bool>> records;
    std::vector<std::pair<qint64, QByteArray>> respelled;
    bool identified = false;  // the identity is that of the file read
    std::optional<QByteArray> movedAside;  // the bytes of the file moved aside
};

// Writes the history as the file at `file` and reads it along `path`.
Read readAlong(const QString& file, const History& history, const Path& path)
{
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(history.bytes) == history.bytes.size());
    out.close();
    const HistoryFile::FileIdentity written = identity(file);
    HistoryLaunchRead launch(file, path.order, path.first, newest);
    HistoryLaunchRead::Result result = launch.read();
    Read read;
    if (result.newestOnly) {
        read.newest.assign(result.clips.begin(), result.clips.end());
        EXPECT_FALSE(launch.isFinished());
        result = launch.read();
    }
    EXPECT_TRUE(launch.isFinished());
    EXPECT_FALSE(result.newestOnly);
    read.status = result.status;
    read.clips.assign(result.clips.begin(), result.clips.end());
    read.indexed = result.index.size() == qsizetype(read.clips.size());
    for (size_t i = 0; i < read.clips.size(); ++i)
        read.indexed = read.indexed && result.index.value(read.clips[i].id, -1) == qsizetype(i);
    for (const ClipCoding::RecordSpan& span : result.records)
        read.records.emplace_back(span.id, span.offset, span.length, span.exact);
    for (const auto& [offset, encoding] : result.respelled.records)
        read.respelled.emplace_back(offset, encoding.toByteArray());
    read.identified = result.identity == written;
    if (!result.movedAsidePath.isEmpty())
        read.movedAside = contents(result.movedAsidePath);
    return read;
}

// The read holds the file's history, each record where it lies and, when it is
// spelled otherwise than the encoder spells it, with the encoder's spelling.
void expectTheFile(const Read& read, const History& history)
{
    EXPECT_EQ(read.status, history.readable ? Status::Loaded : Status::Unreadable);
    EXPECT_EQ(read.movedAside, history.readable ? std::nullopt : std::optional(history.bytes));
    EXPECT_TRUE(read.identified);
    const std::vector<Clip> expected = history.readable ? HistoryForms::firstOfEachId(history.written) : std::vector<Clip>();
    EXPECT_TRUE(read.clips == expected) << read.clips.size() << " clips read of " << expected.size();
    EXPECT_TRUE(read.indexed);
    ASSERT_EQ(read.records.size(), expected.size());
    size_t respelled = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [id, offset, length, exact] = read.records[i];
        const QByteArray bytes = history.bytes.mid(offset, length);
        const QByteArray encoding = ClipCoding::encodeClip(expected[i]);
        ASSERT_EQ(id, expected[i].id) << i;
        ASSERT_EQ(exact, bytes == encoding) << i;
        if (!exact) {
            ASSERT_LT(respelled, read.respelled.size()) << i;
            ASSERT_EQ(read.respelled[respelled], std::pair(offset, "," + encoding)) << i;
            ++respelled;
        }
        if (i % 997 == 0 || i + 1 == expected.size()) {
            EXPECT_EQ(ClipCoding::decodeClips(" [" + bytes + "]"), std::vector<Clip>{expected[i]}) << i;
        }
    }
    EXPECT_EQ(respelled, read.respelled.size());
    // Both kinds of record are met.
    if (history.name == "compact") {
        EXPECT_EQ(respelled, 0u);
    }
    if (history.name == "spaced") {
        EXPECT_EQ(respelled, expected.size());
    }
}

TEST(HistoryLaunchReadTest, WhicheverReaderTakesTheFileTheResultIsTheSame)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("history.json"));
    for (const History& history : histories()) {
        if (history.written.size() > 1) {
            ASSERT_GT(history.bytes.size(), 2 << 20) << history.name << ": not large enough for several parts";
        }
        if (history.name == "refused by the compact reader half-way") {
            const std::string_view text(history.bytes.constData(), size_t(history.bytes.size()));
            ASSERT_FALSE(ClipCoding::decodeCompactClips(text));
        }
        std::optional<Read> first;
        for (const Path& path : paths) {
            SCOPED_TRACE(history.name + ", " + path.name);
            const Read read = readAlong(file, history, path);
            // The newest are the last records, a repeated id's too (the whole keeps its first).
            const bool newestCame = path.order == Order::NewestFirst && history.newestFirst;
            EXPECT_EQ(!read.newest.empty(), newestCame);
            if (newestCame) {
                EXPECT_LE(read.newest.size(), newest.count);
                EXPECT_TRUE(std::equal(read.newest.begin(), read.newest.end(),
                                       history.written.end() - qsizetype(read.newest.size())));
            }
            if (!first) {
                expectTheFile(read, history);
                first = read;
                continue;
            }
            EXPECT_EQ(read.status, first->status);
            EXPECT_TRUE(read.clips == first->clips) << "the clips or their order differ";
            EXPECT_EQ(read.indexed, first->indexed);
            EXPECT_EQ(read.records, first->records);
            EXPECT_EQ(read.respelled, first->respelled);
            EXPECT_EQ(read.identified, first->identified);
            EXPECT_EQ(read.movedAside, first->movedAside);
        }
    }
}

}  // namespace
}  // namespace tz
