#pragma once

#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace tz {

// The stack: checked clips in check order, and the anchor of Shift ranges.
struct OrderedSelection {
    std::vector<QUuid> ids;
    std::optional<QUuid> anchor;

    bool contains(const QUuid& id) const;
    // Checks or unchecks `id`; with Shift, checks the visible range from the anchor.
    void toggle(const QUuid& id, bool shift, const std::vector<QUuid>& visible,
                const std::function<bool(const QUuid&)>& compatible);
};

}  // namespace tz
