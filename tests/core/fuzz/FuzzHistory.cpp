// Feeds arbitrary bytes to the history decoder: it must return a result or
// nothing, never crash, hang or run out of memory. The launch's read must decide
// as the general reader does whichever reader takes the bytes (the compact reader,
// the general reader in parts or in one), and its newest clips first must be the
// last records; and the file the first save writes from what the launch read must
// be the full encoding of those clips.
#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
#include "core/HistoryLaunchRead.h"
#include "core/HistoryWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using namespace tz;

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// A folder on a file system in memory where there is one: the saves sync.
const QTemporaryDir& scratch()
{
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                          ? QStringLiteral("/dev/shm/tz-fuzz-history-XXXXXX")
                                          : QDir::tempPath() + QStringLiteral("/tz-fuzz-history-XXXXXX"));
    return folder;
}

// The clips as the general reader reads them, each id in its place, and each
// record where it lies, with the encoding of those spelled otherwise.
void checkDecoded(const QByteArray& bytes, const std::vector<Clip>& general, const ClipCoding::LoadedHistory& history,
                  const std::vector<ClipCoding::RecordSpan>& records)
{
    check(std::equal(history.clips.begin(), history.clips.end(), general.begin(), general.end()));
    check(records.size() == general.size() && history.index.size() == qsizetype(general.size()));
    size_t respelled = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const QByteArray encoded = ClipCoding::encodeClip(general[i]);
        const QByteArray record = bytes.mid(records[i].offset, records[i].length);
        check(records[i].id == general[i].id && history.index.value(records[i].id, -1) == qsizetype(i));
        check(records[i].exact == (record == encoded));
        check(ClipCoding::decodeClips(" [" + record + "]") == std::vector<Clip>{general[i]});
        if (!records[i].exact) {
            const auto& [offset, encoding] = history.respelled.records.at(respelled++);
            check(offset == records[i].offset && encoding == "," + encoded);
        }
    }
    check(respelled == history.respelled.records.size());
}

// The launch on `bytes` as the history file, its newest clips first, then its first
// save: the full encoding. With `repeats`, some id has several records: the newest
// may be a later one's. `newestCome`: the newest clips must come first.
void checkLaunch(const QByteArray& bytes, const std::vector<Clip>& clips, bool repeats, bool newestCome)
{
    const QString path = scratch().filePath(QStringLiteral("history.json"));
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    file.close();
    constexpr size_t newestCount = 3;
    HistoryLaunchRead launch(path, HistoryLaunchRead::Order::NewestFirst, HistoryLaunchRead::Reader::Compact,
                             {0, newestCount, size_t(bytes.size())});
    HistoryLaunchRead::Result loaded = launch.read();
    check(loaded.newestOnly || !newestCome);
    if (loaded.newestOnly) {
        const size_t last = std::min(newestCount, clips.size());
        check(repeats || std::equal(loaded.clips.begin(), loaded.clips.end(), clips.end() - qsizetype(last), clips.end()));
        loaded = launch.read();
    }
    check(launch.isFinished() && loaded.status == HistoryLaunchRead::Status::Loaded);
    check(std::equal(loaded.clips.begin(), loaded.clips.end(), clips.begin(), clips.end()));
    HistoryWriter writer;
    check(writer.adopt(path, loaded.identity, loaded.records, {}, std::move(loaded.respelled)));
    check(bool(writer.save(path)));
    check(file.open(QIODevice::ReadOnly) && file.readAll() == ClipCoding::encodeClips(clips));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A leading space is not the compact form: decodeClips reads it the general way.
    const std::optional<std::vector<Clip>> general = ClipCoding::decodeClips(' ' + bytes);
    check(ClipCoding::decodeClips(bytes) == general);
    if (general)
        (void)ClipCoding::encodeClips(*general);

    // Whichever reader the launch starts with, it decides as the general reader does.
    using Reader = HistoryLaunchRead::Reader;
    for (const Reader first : {Reader::Compact, Reader::GeneralInParts, Reader::GeneralInOnePart}) {
        std::vector<ClipCoding::RecordSpan> records;
        const std::optional<ClipCoding::LoadedHistory> history = HistoryLaunchRead::decode(text, &records, first);
        check(history.has_value() == general.has_value());
        if (history)
            checkDecoded(bytes, *general, *history, records);
    }
    if (!general)
        return 0;

    // The compact reader takes only its own form, and reads it alike; the newest
    // clips of its form come first.
    const std::optional<std::vector<Clip>> compact = ClipCoding::decodeCompactClips(text);
    if (compact)
        check(compact == general);
    const bool repeats = QJsonDocument::fromJson(bytes).array().size() != qsizetype(general->size());
    checkLaunch(bytes, *general, repeats, compact && !compact->empty() && !repeats);
    return 0;
}
