#pragma once

#include "core/Clip.h"

#include <QByteArray>

#include <vector>

// The history file as other programs and editors write the same clips: every
// form the general reader takes, beside the program's own compact one.
namespace tz::HistoryForms {

struct Form {
    const char* name;
    QByteArray (*write)(const std::vector<Clip>& clips);
};

// The compact form first, then: compact with a final newline, spaced as Python's
// json.dumps writes it, indented, indented with CRLF line ends, members in another
// order, an extra member in every record, and whole-number dates written with ".0".
const std::vector<Form>& all();

// A history large enough to be read in several parts, with what could mislead the
// split between them: ids repeated across parts, a record start quoted in a text,
// a representation type named "id", types out of order.
std::vector<Clip> largeHistory();
// The clips as a history keeps them: the first record of each id.
std::vector<Clip> firstOfEachId(const std::vector<Clip>& clips);

}  // namespace tz::HistoryForms
