#pragma once

#include "Clip.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace simdjson::dom {
class element;
}

namespace tz {

// What the two readers of clip records (the general one in ClipCoding and the
// CompactClipReader) share, so that both read a record to the same clip.
namespace ClipRecordReading {

inline constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The short texts one document repeats on every record (type identifiers, source
// names, kinds, metadata lines), made once per document and shared by its clips.
class Interner {
public:
    // `copiesKeys`: the texts read are kept as keys in copies of their own, for
    // records read one at a time from buffers that the next one reuses.
    explicit Interner(bool copiesKeys = false) : m_copiesKeys(copiesKeys) {}

    // `lasting`: the view stays valid for the whole document, so it can be kept as a key.
    SharedText shared(std::string_view utf8, bool lasting = true);
    QString text(std::string_view utf8, bool lasting = true) { return shared(utf8, lasting).text(); }
    // The labels of a clip, made once per document for each combination of texts it repeats.
    ClipLabels labels(const SharedText& source, const SharedText& kind, const SharedText& metadata);

private:
    static constexpr size_t maxLength = 64;
    static constexpr size_t maxLabels = 1024;
    const bool m_copiesKeys;
    std::deque<std::string> m_keys;  // the copies; a deque never moves them
    std::unordered_map<std::string_view, SharedText> m_texts;
    // Keyed by the texts' buffers, which the entries hold so that none is reused.
    struct Labels {
        SharedText source, kind, metadata;
        ClipLabels labels;
    };
    std::map<std::tuple<const QChar*, const QChar*, const QChar*>, Labels> m_labels;
};

// Base64 as Qt's strict decoder reads it; none for anything it refuses.
std::optional<QByteArray> strictBase64(std::string_view text);

// What every reader does with a record's payloads before the other members.
void completePayloads(std::vector<Payload>& payloads);

// One record in the compact form alone, read as the compact reader reads it;
// none for anything else (CompactClipReader.cpp).
std::optional<Clip> readCompactRecord(std::string_view record, Interner& interner);
// One record of a parsed document, read as the general reader reads it; none when
// it is not a valid clip record (ClipCoding.cpp).
std::optional<Clip> readParsedRecord(const simdjson::dom::element& record, Interner& interner);

// Whether `record` is byte for byte what the encoder writes for `clip`, which was
// read from it; `scratch` holds the encoding.
bool encodesAs(const Clip& clip, std::string_view record, QByteArray& scratch);

}  // namespace ClipRecordReading
}  // namespace tz
