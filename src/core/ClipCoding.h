#pragma once

#include "Clip.h"
#include "Preferences.h"

#include <QByteArray>
#include <QHash>
#include <QUuid>

#include <deque>
#include <optional>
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
};

// The same for the compact form encodeClips writes, read without a parse tree;
// none for anything else, which decodeClips then reads the general way. `records`
// (when given) receives where each record lies, in file order.
std::optional<std::vector<Clip>> decodeCompactClips(std::string_view json, std::vector<RecordSpan>* records = nullptr);
// A history as the store keeps it: the clips in file order, and the place of each id.
struct LoadedHistory {
    std::deque<Clip> clips;
    QHash<QUuid, qsizetype> index;
};
// The same as decodeCompactClips, read straight into that form.
std::optional<LoadedHistory> decodeCompactHistory(std::string_view json, std::vector<RecordSpan>* records = nullptr);
// The last `count` records of the compact form (fewer when they lie further back
// than `withinBytes` from its end, but at least the last), read as
// decodeCompactClips reads them: the newest clips of a large history, long before
// the rest is read. None when the end of the document is not the compact form.
std::optional<std::vector<Clip>> decodeNewestClips(std::string_view json, size_t count, size_t withinBytes);

QByteArray encodeClip(const Clip& clip);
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
