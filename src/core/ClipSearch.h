#pragma once

#include "Clip.h"

#include <QString>

#include <vector>

namespace tz {

// Finds the clips whose title, searchable text or source application contain a
// query, ignoring case.
namespace ClipSearch {

// The matching clips of `clips` in history order; every clip for an empty query.
// Runs on the calling thread (the GUI thread for the store), with helper threads
// for large histories; the pointers stay valid while `clips` is unchanged.
std::vector<const Clip*> search(const std::vector<Clip>& clips, const QString& query);

}  // namespace ClipSearch
}  // namespace tz
