#pragma once

#include "Clip.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tz {

// What the two readers of clip records (the general one in ClipCoding and the
// CompactClipReader) share, so that both read a record to the same clip.
namespace ClipRecordReading {

inline constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The short texts one document repeats on every record (type identifiers, source
// names, kinds, metadata lines), made once per document and shared by its clips.
class Interner {
public:
    // `lasting`: the view stays valid for the whole document, so it can be kept as a key.
    SharedText shared(std::string_view utf8, bool lasting = true);
    QString text(std::string_view utf8, bool lasting = true) { return shared(utf8, lasting).text(); }
    // The labels of a clip, made once per document for each combination of texts it repeats.
    ClipLabels labels(const SharedText& source, const SharedText& kind, const SharedText& metadata);

private:
    static constexpr size_t maxLength = 64;
    static constexpr size_t maxLabels = 1024;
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

}  // namespace ClipRecordReading
}  // namespace tz
