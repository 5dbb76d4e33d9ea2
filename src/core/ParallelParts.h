#pragma once

#include <cstddef>
#include <functional>

namespace tz {

// How many parts to split `amount` of work into, for every splitter (the launch
// readers, the writer, the search): none smaller than `smallestPart` (one at
// least), and at most twice as many as a run has hands, so that a thread another
// program holds up leaves its share to the others.
size_t partsFor(size_t amount, size_t smallestPart);

// Runs `work(part)` for every part below `parts` on the calling thread and on the
// global thread pool (all but two of its threads, so that one core stays free for
// the GUI thread), and returns once every part is done. The caller takes parts
// itself, so it never waits for a pool thread to begin: a busy pool only means
// fewer hands. Parts may run in any order and at once. A part that throws stops
// the parts not yet begun; the first exception is thrown on to the caller once
// every part under way has ended.
void runParts(size_t parts, const std::function<void(size_t part)>& work);

}  // namespace tz
