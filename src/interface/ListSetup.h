#pragma once

class QListView;

namespace tz {

// A list drawn by its row delegate alone, over the card: rows of one height,
// scrolled by pixels (24 a step), no selection, editing, frame, scroll bars or
// background of its own.
void setUpDelegateDrawnList(QListView& list);

}  // namespace tz
