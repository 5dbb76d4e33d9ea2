#pragma once

#include <QString>

namespace tz {

// Texts that many clips repeat (type identifiers, source names, kinds, metadata
// lines) kept once: equal texts come back sharing one buffer, so a large history
// holds each of them a single time. Safe on any thread.
namespace SharedStrings {

// An equal string that shares its buffer with earlier equal ones; long texts and
// texts beyond the pool's capacity come back as given.
QString shared(const QString& text);

}  // namespace SharedStrings
}  // namespace tz
