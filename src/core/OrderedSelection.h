#pragma once

#include <QUuid>

#include <optional>
#include <vector>

namespace tz {

// The stack: checked clips in check order, and the anchor of Shift ranges.
struct OrderedSelection {
    std::vector<QUuid> ids;
    std::optional<QUuid> anchor;
};

}  // namespace tz
