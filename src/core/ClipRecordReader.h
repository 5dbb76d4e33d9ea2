#pragma once

#include "Clip.h"
#include "ClipRecordReading.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace simdjson::dom {
class parser;
}

namespace tz {

// Reads clip records one at a time, in any form the history readers take, to the
// clips they read: a record in the compact form as the compact reader reads it,
// any other as the general reader does. It keeps its buffers from one record to
// the next, so it serves one thread.
class ClipRecordReader {
public:
    ClipRecordReader();
    ~ClipRecordReader();
    ClipRecordReader(const ClipRecordReader&) = delete;
    ClipRecordReader& operator=(const ClipRecordReader&) = delete;

    // None when `record` is not one valid clip record. `readableAfter`: how many
    // bytes after it may be read (the rest of its document); with enough of them,
    // the record is parsed where it lies instead of in a copy.
    std::optional<Clip> read(std::string_view record, size_t readableAfter = 0);

private:
    std::unique_ptr<simdjson::dom::parser> m_parser;
    std::string m_padded;
    ClipRecordReading::Interner m_interner{true};
};

}  // namespace tz
