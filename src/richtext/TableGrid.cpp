/*
 * Gives table cells their grid positions in reading order. m_spannedUntil records how far down
 * each column is still covered by cells from rows above.
 */
#include "TableGrid.h"

#include <algorithm>

namespace tz {

void TableGrid::startRow()
{
    ++m_row;
    m_column = 0;
}

TableCell TableGrid::place(int rowSpan, int columnSpan)
{
    if (m_row < 0)
        startRow();
    // Example: a cell with row span 2 in column 0 of row 0 sets m_spannedUntil[0] to 1, so the
    // first cell of row 1 lands in column 1.
    while (m_column < int(m_spannedUntil.size()) && m_spannedUntil[size_t(m_column)] >= m_row)
        ++m_column;
    TableCell cell;
    cell.row = m_row;
    cell.column = m_column;
    cell.columnSpan = std::clamp(columnSpan, 1, maxSpan);
    cell.rowSpan = rowSpan <= 0 ? maxSpan : std::min(rowSpan, maxSpan);
    if (int(m_spannedUntil.size()) < m_column + cell.columnSpan)
        m_spannedUntil.resize(size_t(m_column + cell.columnSpan), -1);
    for (int column = m_column; column < m_column + cell.columnSpan; ++column)
        m_spannedUntil[size_t(column)] = m_row + cell.rowSpan - 1;
    m_column += cell.columnSpan;
    m_columns = std::max(m_columns, m_column);
    return cell;
}

void TableGrid::finish(TextTable& table) const
{
    table.rows = m_row + 1;
    table.columns = m_columns;
    for (TableCell& cell : table.cells)
        cell.rowSpan = std::min(cell.rowSpan, table.rows - cell.row);
}

}  // namespace tz
