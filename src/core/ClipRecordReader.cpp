#include "ClipRecordReader.h"

#include <simdjson.h>

namespace tz {

// A record lies one level down in a history's array: as deep a record as the
// whole document may hold, and no deeper.
ClipRecordReader::ClipRecordReader() : m_parser(std::make_unique<simdjson::dom::parser>())
{
    if (m_parser->allocate(simdjson::SIMDJSON_PADDING, simdjson::DEFAULT_MAX_DEPTH - 1) != simdjson::SUCCESS)
        m_parser.reset();
}

ClipRecordReader::~ClipRecordReader() = default;

std::optional<Clip> ClipRecordReader::read(std::string_view record, size_t readableAfter)
{
    if (record.empty() || record.front() != '{')
        return std::nullopt;
    if (std::optional<Clip> clip = ClipRecordReading::readCompactRecord(record, m_interner))
        return clip;
    if (!m_parser)
        return std::nullopt;
    // The parser reads past the end of its input, though it never looks at what it
    // reads there: a record without that much of its document after it is copied.
    const char* bytes = record.data();
    if (readableAfter < simdjson::SIMDJSON_PADDING) {
        m_padded.assign(record);
        m_padded.append(simdjson::SIMDJSON_PADDING, ' ');
        bytes = m_padded.data();
    }
    simdjson::dom::element root;
    if (m_parser->parse(bytes, record.size(), false).get(root))
        return std::nullopt;
    return ClipRecordReading::readParsedRecord(root, m_interner);
}

}  // namespace tz
