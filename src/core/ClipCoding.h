#pragma once

#include "Clip.h"
#include "Preferences.h"

#include <QByteArray>
#include <QHash>
#include <QUuid>

#include <deque>
#include <optional>
#include <utility>
#include <string_view>
#include <vector>

namespace tz {

// The JSON forms of clips, payloads and preferences: compact, members in
// declaration order, UUIDs upper case, dates as seconds since 2001, bytes as Base64.
namespace ClipCoding {

QByteArray encodeClips(const std::vector<Clip>& clips);
// None when the bytes are not a JSON array of valid clip records. Payloads pass
// through preservingComposition(); a later record that repeats an id is dropped.
std::optional<std::vector<Clip>> decodeClips(const QByteArray& json);
// Where a clip's record lies in a document.
struct RecordSpan {
    QUuid id;
    qint64 offset = 0;
    qint64 length = 0;
    // The record is byte for byte what encodeClip writes for the clip read from it.
    bool exact = false;
};

// The same for the compact form encodeClips writes, read without a parse tree;
// none for anything else, which decodeClips then reads the general way. `records`
// (when given) receives where each clip's record lies, in file order (a record
// that repeats an id is no clip's).
std::optional<std::vector<Clip>> decodeCompactClips(std::string_view json, std::vector<RecordSpan>* records = nullptr);
// Records spelled otherwise than encodeClip spells their clips, encoded as it
// does, while they were read: by where each record lies, in document order. Each
// encoding comes after a comma, so that a run of them lies as one piece.
struct Respelled {
    std::vector<std::pair<qint64, QByteArrayView>> records;
    std::vector<QByteArray> blocks;  // where the encodings lie
};
// A history as the store keeps it: the clips in file order, and the place of each
// id; with the records' spans, the encodings of those spelled otherwise.
struct LoadedHistory {
    std::deque<Clip> clips;
    QHash<QUuid, qsizetype> index;
    Respelled respelled;
};
// The same as decodeCompactClips, read straight into that form.
std::optional<LoadedHistory> decodeCompactHistory(std::string_view json, std::vector<RecordSpan>* records = nullptr);
// Any history decodeClips reads, read to the clips it reads with where each record
// lies: in parts on several threads (`inParts`), or in one. None for anything
// decodeClips refuses, and in parts also when a part did not begin where the one
// before ended (a record's own member looked like a record's start).
std::optional<LoadedHistory> decodeGeneralHistory(std::string_view json, std::vector<RecordSpan>* records,
                                                  bool inParts);
// The last `count` records of the compact form (fewer when they lie further back
// than `withinBytes` from its end, but at least the last), read as
// decodeCompactClips reads them: the newest clips of a large history, long before
// the rest is read. None when the end of the document is not the compact form.
std::optional<std::vector<Clip>> decodeNewestClips(std::string_view json, size_t count, size_t withinBytes);

QByteArray encodeClip(const Clip& clip);
// The same into `into`, whose memory it reuses.
void encodeClip(const Clip& clip, QByteArray& into);
// Memory that a record is encoded into where it is to stay, for a caller that
// keeps records in memory of its own: no copy of a large record is made.
class RecordOutput {
public:
    // Room for `capacity` bytes that starts with the `written` bytes written so
    // far (at their old place or copied); its start.
    virtual char* room(qsizetype written, qsizetype capacity) = 0;

protected:
    ~RecordOutput() = default;
};
// The bytes encodeClip(clip) returns, written into `output`; their length.
qsizetype encodeClip(const Clip& clip, RecordOutput& output);
std::optional<Clip> decodeClip(const QByteArray& json);

QByteArray encodePayloads(const std::vector<Payload>& payloads);
// None unless the bytes are a JSON array of valid payload records.
std::optional<std::vector<Payload>> decodePayloads(const QByteArray& json);

QByteArray encodePreferences(const Preferences& preferences);
// The record's names of the theme and the appearance. A name the record does
// not know (compared exactly) reads as the orchid theme and the light appearance.
QString themeName(Theme theme);
Theme themeNamed(const QString& name);
QString appearanceName(Appearance appearance);
Appearance appearanceNamed(const QString& name);

// None unless all nine members are present with their JSON types.
std::optional<Preferences> decodePreferences(const QByteArray& json);

}  // namespace ClipCoding
}  // namespace tz
