/*
 * Merges another layout into this one by copying each of its spacings and tables, shifting their
 * positions and cell starts by the offset.
 */
#include "TextLayout.h"

namespace tz {

void TextLayout::append(const TextLayout& other, qsizetype offset)
{
    for (ParagraphSpacing spacing : other.spacings) {
        spacing.position += offset;
        spacings.push_back(spacing);
    }
    for (TextTable table : other.tables) {
        for (TableCell& cell : table.cells)
            cell.start += offset;
        tables.push_back(std::move(table));
    }
}

}  // namespace tz
