#pragma once

#include <string_view>

namespace tz {

// The compact form of the history file, as the encoder writes every record and the
// writer every file, and what the fast readers (the compact reader, the newest
// first, the parts) take for granted to find records without parsing the document:
// - the file is one array, `[`, the records separated by single commas, `]`, with
//   no space anywhere;
// - a record is an object whose first member is its id, a string.
// So a comma followed by recordStart starts a record and nothing else: inside a
// string its quote would end the string, and a representation map follows a colon.
// Any other form is read by the general reader, and written compact by the next save.
namespace CompactLayout {

constexpr char arrayOpen = '[';
constexpr char separator = ',';
constexpr char arrayClose = ']';
constexpr std::string_view recordStart = R"(,{"id":")";
// A record's first bytes: up to the id's opening quote.
constexpr std::string_view recordOpening = recordStart.substr(1);
// The same without that quote, for whoever writes the id's string itself.
constexpr std::string_view idMember = recordOpening.substr(0, recordOpening.size() - 1);

}  // namespace CompactLayout
}  // namespace tz
