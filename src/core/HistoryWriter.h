#pragma once

#include "Clip.h"
#include "ClipCoding.h"
#include "HistoryChange.h"
#include "HistoryFile.h"
#include "HistoryRecord.h"
#include "HistorySavePlan.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tz {

// The history as the file holds it, kept beside the store's clips and changed as
// they change, so that a save never reads the store's clips. Each record is a
// place in the file the last save left (written from the page cache where it
// lies) or, for a clip not saved yet, its encoding: the history costs no more
// memory for it, and a save encodes only the new clips. The bytes are those of a
// full encoding. A save is planned (HistorySavePlan), then committed.
// Runs on "tezmorin.persistence" only; the first save after a launch may take
// hands from the pool for the launch reader's last parts (encodedAnew).
class HistoryWriter {
public:
    HistoryWriter();
    ~HistoryWriter();

    // A change of the history, as the file's records follow it.
    void apply(const HistoryChange& change);
    // A new clip at the end of the history.
    void append(const Clip& clip);
    // The clips with these ids leave the history.
    void remove(const QSet<QUuid>& ids);
    // The whole history anew: a clip whose record the file left by the last save
    // holds keeps it; the others are encoded.
    void assign(const std::vector<Clip>& clips);
    // The history is the records of the file a launch loaded (`identity`, `records`
    // and `respelled` from HistoryLaunchRead), but for the ids in `excluded`. A record
    // that is not byte for byte what the encoder writes is written by the next save
    // as the encoder writes it: from the load's encoding in `respelled`, kept until
    // that save or releaseRespelled(), or else encoded anew from the file; it is
    // never kept encoded for the session. False when the file is not that file any
    // more: the writer then does not hold the history, and no save writes until it
    // is assigned.
    bool adopt(const QString& path, const HistoryFile::FileIdentity& identity,
               const std::vector<ClipCoding::RecordSpan>& records, const QSet<QUuid>& excluded,
               ClipCoding::Respelled respelled = {});
    // Drops the load's encodings, for a launch that saved nothing: the records
    // spelled otherwise are then encoded from the file by the next save.
    void releaseRespelled() { m_respelled = {}; }
    size_t size() const { return m_records.size(); }
    // The bytes of records held encoded in memory until the next save.
    qint64 heldBytes() const;

    // Writes the history to `path`, with the same contract as HistoryFile::save. A
    // `source` failure, with nothing written, when the writer does not hold the whole
    // history or when records are to be copied from a file that is no longer the one
    // the last save left at `path`: the history must be assigned anew.
    tl::expected<void, Failure> save(const QString& path);
    // assign() and save() at once; a history not copied from a changed file is
    // encoded whole.
    tl::expected<void, Failure> save(const QString& path, const std::vector<Clip>& clips);

private:
    // Memory of its own for records encoded until a save: all of it goes back to
    // the system at once, however the heap lies around it.
    class Pages;

    // The encoding the load made of the record at `offset` of the previous file,
    // after its comma.
    std::optional<QByteArrayView> respelledAt(qint64 offset) const;
    // The launch reader's work, finished by the first save after a launch: the
    // encodings of the launch file's records spelled otherwise, each the load's or,
    // where those were let go, read again from `file` (mapped) and encoded into
    // `pages`; each after its comma. Run in the launch reader's parts, on the pool.
    // By record, empty for the others; none when one of them does not read.
    std::optional<std::vector<QByteArrayView>> encodedAnew(QByteArrayView file,
                                                           std::vector<std::unique_ptr<Pages>>& pages) const;
    // Writes `plan` over `path` in one rename, then moves the records to where
    // they lie in the file written.
    tl::expected<void, Failure> commit(const QString& path, const HistorySavePlan& plan);
    // The previous file, open, when it is still the one the last save left at `path`.
    bool isPreviousIntact(const QString& path) const;
    void forgetFile();
    void keepWritten(const QString& path, const HistoryFile::FileIdentity& written);

    std::deque<HistoryRecord> m_records;
    // The encodings of the Encoded records, in m_pages.
    QHash<QUuid, QByteArrayView> m_fresh;
    std::unique_ptr<Pages> m_pages;
    QString m_path;
    HistoryFile::FileIdentity m_written;
    int m_previous = -1;
    // The records are the whole history: false after an adoption that failed.
    bool m_whole = true;
    ClipCoding::Respelled m_respelled;
};

}  // namespace tz
