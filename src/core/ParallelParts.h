#pragma once

#include <cstddef>
#include <functional>

namespace tz {

// Runs `work(part)` for every part below `parts` on the calling thread and on the
// global thread pool (all but two of its threads, so that one core stays free for
// the GUI thread), and returns once every part is done. The caller takes parts
// itself, so it never waits for a pool thread to begin: a busy pool only means
// fewer hands. Parts may run in any order and at once.
void runParts(size_t parts, const std::function<void(size_t part)>& work);

}  // namespace tz
