/*
 * One row's drop target. It writes the hovered gap into the shelf's shared state and, on drop,
 * moves the dragged clip there through the store.
 */
#include "StackDrop.h"

#include "core/Store.h"

namespace tz {

// In row 4, y 30 lies past half of 50, so the proposed gap is 5.
void StackDrop::dropUpdated(qreal y) { m_state.insertion = y > rowHeight / 2 ? m_index + 1 : m_index; }

void StackDrop::dropExited() { m_state.insertion.reset(); }

bool StackDrop::performDrop()
{
    if (!m_state.dragging) {
        m_state.insertion.reset();
        return false;
    }
    if (m_store)
        m_store->moveSelection(*m_state.dragging, m_state.insertion.value_or(m_index));
    m_state.insertion.reset();
    m_state.dragging.reset();
    return true;
}

}  // namespace tz
