#include "RichTextInserter.h"

#include <QTextBlock>
#include <QTextTable>

#include <algorithm>

namespace tz {
namespace {

// Marks a block that only continues the paragraph before it.
constexpr int continuationProperty = QTextFormat::UserProperty + 1;

bool isParagraphBreak(QChar c) { return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator; }

// The length of the paragraph break at the start of `text`; 0 when there is none. "\r\n" is one break.
qsizetype breakLength(QStringView text)
{
    if (text.isEmpty() || !isParagraphBreak(text.front()))
        return 0;
    return text.front() == u'\r' && text.size() > 1 && text[1] == u'\n' ? 2 : 1;
}

// Where to end a block of `line` that has room for `room` more units: after the
// last space in the second half of the room, else at the room's end; never
// inside a surrogate pair.
qsizetype cutOf(QStringView line, qsizetype room)
{
    qsizetype cut = room;
    for (qsizetype i = room - 1; i >= room / 2; --i)
        if (line[i] == u' ' || line[i] == u'\t') {
            cut = i + 1;
            break;
        }
    if (cut > 1 && line[cut - 1].isHighSurrogate())
        --cut;
    return std::max<qsizetype>(cut, 1);
}

// True when a cell of the same row starts before `cell`: the text parts the two with a tab.
bool followsCellOfItsRow(QTextTable& table, const QTextTableCell& cell)
{
    for (int column = 0; column < cell.column(); ++column)
        if (table.cellAt(cell.row(), column).row() == cell.row())
            return true;
    return false;
}

// What stands in plain text between `block` and the block before it.
QString separatorBefore(const QTextBlock& block)
{
    if (RichTextInserter::isContinuation(block))
        return {};
    if (QTextTable* table = QTextCursor(block).currentTable()) {
        const QTextTableCell cell = table->cellAt(block.position());
        if (cell.isValid() && cell.firstPosition() == block.position() && followsCellOfItsRow(*table, cell))
            return QStringLiteral("\t");
    }
    return QStringLiteral("\n");
}

void setBorders(QTextTableCellFormat& format, const BoxEdges& border, const QColor& color)
{
    format.setTopBorder(border.top);
    format.setRightBorder(border.right);
    format.setBottomBorder(border.bottom);
    format.setLeftBorder(border.left);
    format.setBorderBrush(color);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
}

void setPadding(QTextTableCellFormat& format, const BoxEdges& padding)
{
    format.setTopPadding(padding.top);
    format.setRightPadding(padding.right);
    format.setBottomPadding(padding.bottom);
    format.setLeftPadding(padding.left);
}

}  // namespace

RichTextInserter::RichTextInserter(QTextDocument& document, const RichText& text,
                                   const std::vector<AttachmentPicture>& pictures, const RichTextStyle& style,
                                   qsizetype blockLength)
    : m_text(text)
    , m_pictures(pictures)
    , m_style(style)
    , m_blockLength(blockLength)
    , m_cursor(&document)
{
}

RichTextInserter::~RichTextInserter() { finish(); }

void RichTextInserter::finish()
{
    if (m_grids.empty())
        return;
    m_cursor.setPosition(m_grids.front().grid->lastPosition() + 1);
    m_grids.clear();
    m_cursor.endEditBlock();
}

bool RichTextInserter::isContinuation(const QTextBlock& block)
{
    return block.blockFormat().boolProperty(continuationProperty);
}

QString RichTextInserter::plainText(const QTextDocument& document, int from, int to)
{
    if (to < 0)
        to = document.characterCount() - 1;
    QString text;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from)
            text += separatorBefore(block);
        const int start = std::max(from - block.position(), 0);
        const int end = std::min(to - block.position(), block.length() - 1);
        if (end > start)
            text += block.text().mid(start, end - start);
    }
    return text;
}

qsizetype RichTextInserter::insertSome(qsizetype units)
{
    qsizetype done = 0;
    while (done < units) {
        while (applyLayout()) {
        }
        if (isComplete())
            break;
        const qsizetype room = std::min(units - done, nextChange() - m_position);
        const bool betweenCells = !m_grids.empty() && !m_grids.back().inCell;
        const bool picture = std::holds_alternative<TextAttachment>(m_text.elements()[m_element]);
        done += betweenCells ? skipSome(room) : insertElement(room);
        // A picture may be large: the caller looks at the time after each.
        if (picture && !betweenCells)
            break;
    }
    if (isComplete()) {
        // Cells and tables that end where the text ends.
        while (applyLayout()) {
        }
        finish();
    }
    return done;
}

// Takes what the layout says at the current position; true when it changed
// where the text goes, so that more may apply at the same position.
bool RichTextInserter::applyLayout()
{
    const std::vector<ParagraphSpacing>& spacings = m_text.layout().spacings;
    for (; m_nextSpacing < spacings.size() && spacings[m_nextSpacing].position <= m_position; ++m_nextSpacing)
        if (spacings[m_nextSpacing].position == m_position)
            m_spaceAbove = spacings[m_nextSpacing].before;
    if (leaveOrEnterCell())
        return true;
    const std::vector<TextTable>& tables = m_text.layout().tables;
    while (m_nextTable < tables.size() && tables[m_nextTable].start() < m_position)
        ++m_nextTable;
    if (m_nextTable >= tables.size() || tables[m_nextTable].start() != m_position)
        return false;
    const TextTable& table = tables[m_nextTable++];
    if (isShownAsGrid(table))
        startTable(table);
    return true;
}

bool RichTextInserter::leaveOrEnterCell()
{
    if (m_grids.empty())
        return false;
    Grid& grid = m_grids.back();
    const std::vector<TableCell>& cells = grid.table->cells;
    if (grid.inCell) {
        if (cells[grid.cell].end() > m_position)
            return false;
        grid.inCell = false;
        ++grid.cell;
        return true;
    }
    if (grid.cell < cells.size()) {
        if (cells[grid.cell].start > m_position)
            return false;
        const TableCell& cell = cells[grid.cell];
        m_cursor = grid.grid->cellAt(cell.row, cell.column).firstCursorPosition();
        m_tableAbove = nullptr;
        grid.inCell = true;
        m_blockFill = 0;
        m_spaceAbove = 0;  // a cell's text starts at its top
        return true;
    }
    // Every cell is in: the text goes on below the table, where the line break
    // that ended the table would only make an empty line.
    m_cursor.setPosition(grid.grid->lastPosition() + 1);
    m_tableAbove = grid.grid;
    m_grids.pop_back();
    if (m_grids.empty())
        m_cursor.endEditBlock();
    m_blockFill = 0;
    m_breakAfterTable = m_position;
    return true;
}

bool RichTextInserter::isShownAsGrid(const TextTable& table) const
{
    if (table.rows <= 0 || table.columns <= 0 || qint64(table.rows) * table.columns > maxGridCells)
        return false;
    // A table inside another goes inside the cell that holds its text.
    if (m_grids.empty())
        return true;
    const Grid& outer = m_grids.back();
    return outer.inCell && table.end() <= outer.table->cells[outer.cell].end();
}

void RichTextInserter::startTable(const TextTable& table)
{
    m_tableAbove = nullptr;
    QTextTableFormat format;
    format.setBorder(table.border);
    format.setBorderBrush(borderColor(table.borderColor));
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellSpacing(table.cellSpacing);
    format.setCellPadding(table.cellPadding);
    format.setBorderCollapse(table.collapseBorders);
    format.setAlignment(Qt::AlignLeft);
    format.setTopMargin(std::exchange(m_spaceAbove, 0));
    if (m_grids.empty())
        m_cursor.beginEditBlock();
    QTextTable* grid = m_cursor.insertTable(table.rows, table.columns, format);
    for (const TableCell& cell : table.cells)
        if (cell.rowSpan > 1 || cell.columnSpan > 1)
            grid->mergeCells(cell.row, cell.column, cell.rowSpan, std::min(cell.columnSpan, table.columns - cell.column));
    formatCells(table, *grid);
    m_grids.push_back(Grid{&table, grid});
}

void RichTextInserter::formatCells(const TextTable& table, QTextTable& grid) const
{
    for (const TableCell& cell : table.cells) {
        if (cell.border.isZero() && !cell.padding)
            continue;
        QTextTableCell shown = grid.cellAt(cell.row, cell.column);
        QTextTableCellFormat format = shown.format().toTableCellFormat();
        if (!cell.border.isZero())
            setBorders(format, cell.border, borderColor(cell.borderColor));
        if (cell.padding)
            setPadding(format, *cell.padding);
        shown.setFormat(format);
    }
}

// Borders without a colour of their own take the secondary colour, which reads
// in either appearance; explicit ones turn over in the dark as text does.
QColor RichTextInserter::borderColor(const std::optional<Rgb>& color) const
{
    if (!color)
        return m_style.secondaryLabel.isValid() ? m_style.secondaryLabel : QColor(Qt::gray);
    const QColor rgb(color->red, color->green, color->blue);
    return m_style.adaptiveDark ? RichTextDocument::adaptedForDark(rgb) : rgb;
}

// The nearest position after the current one where the layout says something.
qsizetype RichTextInserter::nextChange() const
{
    qsizetype next = unbounded;
    const TextLayout& layout = m_text.layout();
    if (m_nextSpacing < layout.spacings.size())
        next = std::min(next, layout.spacings[m_nextSpacing].position);
    if (m_nextTable < layout.tables.size())
        next = std::min(next, layout.tables[m_nextTable].start());
    if (!m_grids.empty()) {
        const Grid& grid = m_grids.back();
        const std::vector<TableCell>& cells = grid.table->cells;
        if (grid.inCell)
            next = std::min(next, cells[grid.cell].end());
        else if (grid.cell < cells.size())
            next = std::min(next, cells[grid.cell].start);
    }
    return next > m_position ? next : unbounded;
}

// Passes over text between a table's cells: the tabs and line breaks that part them.
qsizetype RichTextInserter::skipSome(qsizetype units)
{
    const RichText::Element& element = m_text.elements()[m_element];
    qsizetype length = 1;
    if (const auto* run = std::get_if<TextRun>(&element)) {
        length = std::min(units, run->text.size() - m_offset);
        m_offset += length;
        if (m_offset < run->text.size()) {
            m_position += length;
            return length;
        }
    } else {
        ++m_picture;
    }
    m_position += length;
    ++m_element;
    m_offset = 0;
    return length;
}

qsizetype RichTextInserter::insertElement(qsizetype units)
{
    const RichText::Element& element = m_text.elements()[m_element];
    const qsizetype breakAfterTable = std::exchange(m_breakAfterTable, -1);
    if (const auto* run = std::get_if<TextRun>(&element)) {
        QStringView text = QStringView(run->text).mid(m_offset, std::min(units, run->text.size() - m_offset));
        const qsizetype skipped = breakAfterTable == m_position ? breakLength(text) : 0;
        takeSpaceAbove();
        insertText(text.mid(skipped), RichTextDocument::charFormat(run->style, m_style), m_position + text.size());
        m_offset += text.size();
        m_position += text.size();
        if (m_offset < run->text.size())
            return text.size();
        ++m_element;
        m_offset = 0;
        return text.size();
    }
    takeSpaceAbove();
    m_tableAbove = nullptr;
    const std::size_t index = m_picture++;
    RichTextDocument::insertAttachment(m_cursor, std::get<TextAttachment>(element),
                                       index < m_pictures.size() ? m_pictures[index] : AttachmentPicture{}, index,
                                       m_style);
    ++m_blockFill;
    ++m_element;
    m_offset = 0;
    ++m_position;
    return 1;
}

// `end`: where `text` ends in the plain string.
void RichTextInserter::insertText(QStringView text, const QTextCharFormat& format, qsizetype end)
{
    while (!text.isEmpty()) {
        qsizetype lineEnd = 0;
        while (lineEnd < text.size() && !isParagraphBreak(text[lineEnd]))
            ++lineEnd;
        insertLine(text.left(lineEnd), format);
        if (lineEnd == text.size())
            return;
        const qsizetype next = lineEnd + breakLength(text.mid(lineEnd));
        // The break before a table only ends the paragraph the table follows.
        const std::vector<TextTable>& tables = m_text.layout().tables;
        const bool beforeTable = next == text.size() && m_nextTable < tables.size()
                                 && tables[m_nextTable].start() == end && isShownAsGrid(tables[m_nextTable]);
        if (!beforeTable)
            breakBlock(false);
        text = text.mid(next);
    }
}

void RichTextInserter::insertLine(QStringView line, const QTextCharFormat& format)
{
    while (!line.isEmpty()) {
        const qsizetype room = m_blockLength - m_blockFill;
        m_tableAbove = nullptr;
        if (line.size() <= room) {
            m_cursor.insertText(line.toString(), format);
            m_blockFill += line.size();
            return;
        }
        if (room <= 0) {
            breakBlock(true);
            continue;
        }
        const qsizetype cut = cutOf(line, std::min(room, line.size()));
        m_cursor.insertText(line.left(cut).toString(), format);
        line = line.mid(cut);
        breakBlock(true);
    }
}

void RichTextInserter::breakBlock(bool continuation)
{
    QTextBlockFormat format = m_cursor.blockFormat();
    if (continuation)
        format.setProperty(continuationProperty, true);
    else
        format.clearProperty(continuationProperty);
    // The space above a paragraph is its own.
    format.clearProperty(QTextFormat::BlockTopMargin);
    m_cursor.insertBlock(format, m_cursor.charFormat());
    m_blockFill = 0;
    m_tableAbove = nullptr;
}

void RichTextInserter::takeSpaceAbove()
{
    if (m_spaceAbove <= 0)
        return;
    // Qt drops the top margin of the block right below a table: the table keeps the space.
    if (m_tableAbove) {
        QTextTableFormat format = m_tableAbove->format();
        format.setBottomMargin(std::exchange(m_spaceAbove, 0));
        m_tableAbove->setFormat(format);
        return;
    }
    QTextBlockFormat format;
    format.setTopMargin(std::exchange(m_spaceAbove, 0));
    m_cursor.mergeBlockFormat(format);
}

}  // namespace tz
