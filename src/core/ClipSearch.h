#pragma once

#include "Clip.h"

#include <QString>

#include <atomic>
#include <deque>
#include <vector>

namespace tz {

// Finds the clips whose title, search text or source contains a query, letter
// case ignored, as Qt's locale-independent case folding compares them. Large
// histories are searched in parts on the global thread pool.
namespace ClipSearch {

// The positions in `clips` of the matching clips, in history order; every position
// when the query is empty. The calling thread searches parts too and returns when
// all are done, so a busy pool never stalls it. Once `cancelled` is set the search
// stops early with an incomplete result. `clips` must not change meanwhile.
std::vector<size_t> matching(const std::deque<Clip>& clips, const QString& query,
                             const std::atomic<bool>* cancelled = nullptr);
// The same among the clips at positions `from` to `to` (excluded), searched on the
// calling thread alone: for a few clips, such as those just added.
std::vector<size_t> matchingIn(const std::deque<Clip>& clips, size_t from, size_t to, const QString& query);

}  // namespace ClipSearch
}  // namespace tz
