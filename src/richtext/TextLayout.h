#pragma once

#include "Rgb.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace tz {

// The space the source puts between a paragraph and the one before it, over
// the line break that parts them.
struct ParagraphSpacing {
    qsizetype position = 0;  // the paragraph's first UTF-16 index in the plain string
    double before = 0;       // points

    bool operator==(const ParagraphSpacing&) const = default;
};

// The widths of a box's four edges, in points.
struct BoxEdges {
    double top = 0, right = 0, bottom = 0, left = 0;

    bool isZero() const { return top <= 0 && right <= 0 && bottom <= 0 && left <= 0; }
    bool operator==(const BoxEdges&) const = default;
};

// A cell of a table: where its text lies in the plain string, and where it
// sits in the table's grid.
struct TableCell {
    qsizetype start = 0;   // UTF-16 index in the plain string
    qsizetype length = 0;  // UTF-16 units; the tab or line break before a cell is no part of it
    int row = 0, column = 0;
    int rowSpan = 1, columnSpan = 1;
    BoxEdges border{};                  // points; zero: none
    std::optional<Rgb> borderColor{};   // none: the display's own
    std::optional<BoxEdges> padding{};  // none: the table's cell padding

    qsizetype end() const { return start + length; }
    bool operator==(const TableCell&) const = default;
};

// A table as the source lays it out. Its text reads row by row in the plain
// string, cells parted by tabs and rows by line breaks; only the cells' own
// text is part of a cell.
struct TextTable {
    std::vector<TableCell> cells{};  // in text order
    int rows = 0, columns = 0;
    double border = 0;             // the table's frame, points
    std::optional<Rgb> borderColor{};  // none: the display's own
    double cellSpacing = 2;        // points between cells (HTML's default)
    double cellPadding = 1;        // points inside each cell (HTML's default)
    bool collapseBorders = false;  // neighbouring cells share one border

    // The text from the first cell's start to the last cell's end.
    qsizetype start() const { return cells.empty() ? 0 : cells.front().start; }
    qsizetype end() const { return cells.empty() ? 0 : cells.back().end(); }
    bool operator==(const TextTable&) const = default;
};

// How a rich text is set out beyond its runs: the space between paragraphs and
// its tables. Only display reads it; plain text and the writers go by the runs.
struct TextLayout {
    std::vector<ParagraphSpacing> spacings;  // by position
    // By start; a table inside another's cell comes after the table that holds it.
    std::vector<TextTable> tables;

    bool isEmpty() const { return spacings.empty() && tables.empty(); }
    // Adds `other`, whose positions count from `offset`.
    void append(const TextLayout& other, qsizetype offset);
    bool operator==(const TextLayout&) const = default;
};

}  // namespace tz
