#pragma once

#include "TextLayout.h"

#include <vector>

namespace tz {

// Places the cells of one table in its grid as a reader meets them, row by row:
// a cell takes the first column of its row that no cell above still spans.
class TableGrid {
public:
    // The widest a cell may span, as HTML bounds colspan; rowspan likewise here.
    static constexpr int maxSpan = 1000;

    // A new row; cells before the first row open one.
    void startRow();
    // Where a cell of this size goes: its row and column, spans kept within
    // bounds (a row span of zero or less reaches the table's last row).
    TableCell place(int rowSpan, int columnSpan);
    // Rows and columns of the table so far, and the cells' row spans cut at its
    // last row.
    void finish(TextTable& table) const;

private:
    int m_row = -1;
    int m_column = 0;
    int m_columns = 0;
    std::vector<int> m_spannedUntil;  // per column: the last row a cell above reaches
};

}  // namespace tz
