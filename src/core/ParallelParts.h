#pragma once

#include <cstddef>
#include <functional>

namespace tz {

// The threads that work on the parts of one run: the calling thread and all but two
// of the global pool's, so that one core stays free for the GUI thread. Whoever
// splits work into parts (the launch readers, the search) sizes them by this.
size_t partHands();

// Runs `work(part)` for every part below `parts` on the calling thread and on the
// global thread pool (partHands() in all), and returns once every part is done. The caller takes parts
// itself, so it never waits for a pool thread to begin: a busy pool only means
// fewer hands. Parts may run in any order and at once. A part that throws stops
// the parts not yet begun; the first exception is thrown on to the caller once
// every part under way has ended.
void runParts(size_t parts, const std::function<void(size_t part)>& work);

}  // namespace tz
