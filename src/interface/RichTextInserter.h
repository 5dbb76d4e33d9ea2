#pragma once

#include "RichTextDocument.h"
#include "richtext/RichText.h"

#include <QTextCursor>

#include <limits>
#include <vector>

class QTextBlock;
class QTextTable;

namespace tz {

// Writes a rich text into a text document a piece at a time, set out as its
// layout says: its tables as grids and the space above its paragraphs as
// block margins. A paragraph longer than `blockLength` goes in as several
// blocks, the later ones marked as continuations, since laying out one huge
// block takes minutes. Any thread; the text and the document must outlive it.
class RichTextInserter {
public:
    static constexpr qsizetype unbounded = std::numeric_limits<qsizetype>::max();
    // The most cells a table shows as a grid: Qt lays a table out whole, so a
    // larger one would hold the GUI thread; it reads as text, cells parted by tabs.
    static constexpr qsizetype maxGridCells = 4000;

    // `pictures`: those of the text's attachments, in text order.
    RichTextInserter(QTextDocument& document, const RichText& text, const std::vector<AttachmentPicture>& pictures,
                     const RichTextStyle& style, qsizetype blockLength = unbounded);
    ~RichTextInserter();
    RichTextInserter(const RichTextInserter&) = delete;
    RichTextInserter& operator=(const RichTextInserter&) = delete;

    bool isComplete() const { return m_element >= m_text.elements().size(); }
    // True while a table is going in: it is one edit of the document, laid out
    // once it is whole (each change in a table lays the whole table out again).
    bool isInTable() const { return !m_grids.empty(); }
    // Goes on through at most `units` more UTF-16 units of the text (a picture
    // counts one); returns how many it went through.
    qsizetype insertSome(qsizetype units);
    // Ends the tables still going in, so that what is in shows: for a text
    // that stops short of its end.
    void finish();
    // The whole text: insertSome stops after each picture.
    void insertAll()
    {
        do
            insertSome(unbounded);
        while (!isComplete());
    }

    // True for a block that only continues the paragraph before it.
    static bool isContinuation(const QTextBlock& block);
    // The document's text between two positions (to the end when `to` is
    // negative) as plain text: the paragraphs as they were, a table's cells
    // parted by tabs and its rows by line breaks.
    static QString plainText(const QTextDocument& document, int from = 0, int to = -1);

private:
    // A table being filled: its layout, its grid and the cell being filled.
    struct Grid {
        const TextTable* table;
        QTextTable* grid;
        std::size_t cell = 0;  // the next cell, or the one being filled
        bool inCell = false;
    };

    bool applyLayout();
    bool leaveOrEnterCell();
    void startTable(const TextTable& table);
    void formatCells(const TextTable& table, QTextTable& grid) const;
    bool isShownAsGrid(const TextTable& table) const;
    qsizetype nextChange() const;
    qsizetype skipSome(qsizetype units);
    qsizetype insertElement(qsizetype units);
    void insertText(QStringView text, const QTextCharFormat& format, qsizetype end);
    void insertLine(QStringView line, const QTextCharFormat& format);
    void breakBlock(bool continuation);
    void takeSpaceAbove();
    QColor borderColor(const std::optional<Rgb>& color) const;

    const RichText& m_text;
    const std::vector<AttachmentPicture>& m_pictures;
    RichTextStyle m_style;
    qsizetype m_blockLength;
    QTextCursor m_cursor;
    std::size_t m_element = 0;   // the next element to insert
    qsizetype m_offset = 0;      // into that element's run
    std::size_t m_picture = 0;   // the next attachment
    qsizetype m_position = 0;    // in the text's plain string
    qsizetype m_blockFill = 0;   // UTF-16 units in the current block
    std::size_t m_nextSpacing = 0;
    std::size_t m_nextTable = 0;
    std::vector<Grid> m_grids;   // innermost last
    qsizetype m_breakAfterTable = -1;  // a line break here only ended a table
    double m_spaceAbove = 0;     // for the next block or table
    QTextTable* m_tableAbove = nullptr;  // the table the current block follows, while it is empty
};

}  // namespace tz
