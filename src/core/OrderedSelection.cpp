/*
 * Keeps the checked ids in the order they were checked. Toggling a checked id unchecks it, while
 * an unchecked one is checked alone or, with Shift, together with the visible range from the
 * anchor to it, skipping ids already checked or not compatible; every toggle that is not refused
 * moves the anchor to the id.
 */
#include "OrderedSelection.h"

#include <QSet>

#include <algorithm>

namespace tz {

bool OrderedSelection::contains(const QUuid& id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

void OrderedSelection::toggle(const QUuid& id, bool shift, const std::vector<QUuid>& visible,
                              const std::function<bool(const QUuid&)>& compatible)
{
    // Unchecking never asks `compatible`, and the anchor still moves here.
    if (contains(id)) {
        std::erase(ids, id);
        anchor = id;
        return;
    }
    if (!compatible(id))
        return;
    const auto from = anchor ? std::find(visible.begin(), visible.end(), *anchor) : visible.end();
    const auto to = std::find(visible.begin(), visible.end(), id);
    // When the anchor or the id is not visible, Shift falls back to checking the id alone.
    if (shift && from != visible.end() && to != visible.end()) {
        // A set keeps long ranges linear.
        QSet<QUuid> checked(ids.begin(), ids.end());
        checked.reserve(qsizetype(ids.size()) + qsizetype(std::abs(to - from)) + 1);
        // The walk goes from the anchor toward the id, so ids are appended in that order: with the
        // anchor at 5 and the id at 2, it appends 5, 4, 3, 2.
        const std::ptrdiff_t step = from <= to ? 1 : -1;
        for (auto it = from;; it += step) {
            if (!checked.contains(*it) && compatible(*it)) {
                ids.push_back(*it);
                checked.insert(*it);
            }
            if (it == to)
                break;
        }
    } else {
        ids.push_back(id);
    }
    anchor = id;
}

}  // namespace tz
