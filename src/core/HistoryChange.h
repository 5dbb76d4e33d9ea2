#pragma once

#include "Clip.h"

#include <QSet>
#include <QUuid>

#include <variant>
#include <vector>

namespace tz {

// A change of the history as the saves follow it: handed to the persistence queue
// in order and applied there to the file's records (HistoryWriter::apply). It
// carries what the writer needs, since the saves never read the store's clips.
struct HistoryAppend {
    Clip clip;  // at the newest end
};
struct HistoryRemove {
    QSet<QUuid> ids;
};
struct HistoryAssign {
    std::vector<Clip> clips;  // the whole history anew
};
using HistoryChange = std::variant<HistoryAppend, HistoryRemove, HistoryAssign>;

// Visits a change with one lambda per kind: a kind left without one does not compile.
template<typename... PerKinds>
struct PerKind : PerKinds... {
    using PerKinds::operator()...;
};
// Spelled out for compilers that do not deduce an aggregate's arguments (clang 14).
template<typename... PerKinds>
PerKind(PerKinds...) -> PerKind<PerKinds...>;

}  // namespace tz
