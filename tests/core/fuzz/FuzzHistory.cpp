// Feeds arbitrary bytes to the history decoder: it must return a result or
// nothing, never crash, hang or run out of memory. Every reader of a launch must
// decide as the general reader does: the compact reader, the newest-first reader,
// the reader in parts (whatever the form); and the file the first save writes
// from what the launch read must be the full encoding of those clips.
#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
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

// The launch on `bytes` as the history file, then its first save: the full encoding.
void checkSavedAfterLaunch(const QByteArray& bytes, const std::vector<Clip>& clips)
{
    const QString path = scratch().filePath(QStringLiteral("history.json"));
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    file.close();
    HistoryFile::LoadResult loaded = HistoryFile::load(path);
    check(loaded.status == HistoryFile::LoadStatus::Loaded);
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

    // Read in parts, whatever the form: the same clips, each id in its place, and
    // each record where it lies, with the encoding of those spelled otherwise.
    std::vector<ClipCoding::RecordSpan> records;
    const std::optional<ClipCoding::LoadedHistory> history = ClipCoding::decodeHistory(text, &records);
    check(history.has_value() == general.has_value());
    if (!general)
        return 0;
    check(std::equal(history->clips.begin(), history->clips.end(), general->begin(), general->end()));
    check(records.size() == general->size() && history->index.size() == qsizetype(general->size()));
    size_t respelled = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const QByteArray encoded = ClipCoding::encodeClip((*general)[i]);
        const QByteArray record = bytes.mid(records[i].offset, records[i].length);
        check(records[i].id == (*general)[i].id && history->index.value(records[i].id, -1) == qsizetype(i));
        check(records[i].exact == (record == encoded));
        check(ClipCoding::decodeClips(" [" + record + "]") == std::vector<Clip>{(*general)[i]});
        if (!records[i].exact) {
            const auto& [offset, encoding] = history->respelled.records.at(respelled++);
            check(offset == records[i].offset && encoding == "," + encoded);
        }
    }
    check(respelled == history->respelled.records.size());

    // The compact reader takes only its own form, and reads it alike.
    const std::optional<std::vector<Clip>> compact = ClipCoding::decodeCompactClips(text);
    if (compact) {
        check(compact == general);
        // The newest clips are the last ones, where no id repeats.
        const auto newest = ClipCoding::decodeNewestClips(text, 3, size);
        const size_t last = std::min<size_t>(3, compact->size());
        if (!compact->empty() && QJsonDocument::fromJson(bytes).array().size() == qsizetype(compact->size()))
            check(newest && std::equal(newest->begin(), newest->end(), compact->end() - qsizetype(last), compact->end()));
    }
    checkSavedAfterLaunch(bytes, *general);
    return 0;
}
