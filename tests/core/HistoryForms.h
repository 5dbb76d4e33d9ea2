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

}  // namespace tz::HistoryForms
