#pragma once

#include <QUuid>

#include <optional>

namespace tz {

class Store;

// What the stack shelf remembers while one of its rows is dragged.
struct StackDragState {
    // The gap shown while a row hovers: gap k lies just before row k, gap =
    // row count after the last row.
    std::optional<int> insertion;
    // The clip whose row is being dragged.
    std::optional<QUuid> dragging;
};

// The drop target of one stack row: turns a row drag over it into a reorder.
// The dragged id comes from the shelf's own state, never from the dragged text.
class StackDrop {
public:
    // A row is this high; its upper half proposes the gap before it.
    static constexpr qreal rowHeight = 50;

    StackDrop(Store* store, int index, StackDragState& state)
        : m_store(store)
        , m_index(index)
        , m_state(state)
    {
    }

    // Only a drag of one of the shelf's own rows is taken.
    bool validateDrop() const { return m_state.dragging.has_value(); }
    // `y` is measured from the row's top edge.
    void dropUpdated(qreal y);
    void dropExited();
    // False when no row of the shelf was being dragged.
    bool performDrop();

private:
    Store* m_store;
    int m_index;
    StackDragState& m_state;
};

}  // namespace tz
