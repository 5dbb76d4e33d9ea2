#include "QuickLookText.h"

#include "interface/InterfaceFont.h"
#include "interface/OverlayScrollBar.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTextBlock>
#include <QTimer>

#include <memory>

namespace tz {
namespace {

// What one turn of the event loop spends on the text: well under two frames.
constexpr qint64 sliceMs = 8;
// The most text inserted at once before the time is looked at again.
constexpr qsizetype insertLength = 4096;
// Marks a block that only continues the paragraph before it.
constexpr int continuationProperty = QTextFormat::UserProperty + 1;

bool isParagraphBreak(QChar c) { return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator; }

bool isContinuation(const QTextBlock& block) { return block.blockFormat().boolProperty(continuationProperty); }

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

}  // namespace

QuickLookText::QuickLookText(RichText text, std::vector<AttachmentPicture> pictures, const RichTextStyle& style,
                             QWidget* parent)
    : QTextEdit(parent), m_text(std::move(text)), m_pictures(std::move(pictures)), m_style(style)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    // Selectable by the keyboard, yet read-only: no caret.
    setCursorWidth(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new OverlayScrollBar(verticalScrollBar(), this);
    // The card shows through.
    viewport()->setAutoFillBackground(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabStopDistance(RichTextDocument::tabStopDistance);
    document()->setUndoRedoEnabled(false);
    m_cursor = QTextCursor(document());
    // The start shows at once; the rest follows a slice per turn of the event loop.
    step();
    // The view's own cursor moved along with the first slice; back at the start,
    // it stays there as the rest goes in after it (the first show scrolls to it).
    setTextCursor(QTextCursor(document()));
}

RichTextStyle QuickLookText::style(const Palette& theme)
{
    RichTextStyle shown;
    shown.font = InterfaceFont::font(14);
    shown.label = theme.primaryText();
    shown.secondaryLabel = theme.secondaryText();
    shown.link = theme.accent();
    shown.underlineLinks = true;
    shown.adaptiveDark = theme.dark;
    return shown;
}

void QuickLookText::scheduleStep()
{
    if (m_stepping)
        return;
    m_stepping = true;
    QTimer::singleShot(0, this, [this] {
        m_stepping = false;
        step();
    });
}

void QuickLookText::step()
{
    QElapsedTimer slice;
    slice.start();
    while (slice.elapsed() < sliceMs) {
        // What is in the view is laid out before more goes in, so a jump to the end never lays out megabytes.
        if (layOutSome())
            continue;
        if (isComplete())
            break;
        fillSome();
    }
    if (!isComplete() || layOutSome()) {
        scheduleStep();
    } else if (!m_announced) {
        m_announced = true;
        emit completed();
    }
}

// Lays out the next block not yet laid out; false when all is.
bool QuickLookText::layOutSome()
{
    if (m_laidOut >= document()->characterCount() - 1)
        return false;
    const QTextBlock block = document()->findBlock(m_laidOut);
    if (!block.isValid())
        return false;
    document()->documentLayout()->blockBoundingRect(block);
    m_laidOut = block.position() + block.length();
    return true;
}

void QuickLookText::fillSome()
{
    const RichText::Element& element = m_text.elements()[m_element];
    if (const auto* run = std::get_if<TextRun>(&element)) {
        const qsizetype length = std::min({insertLength, run->text.size() - m_offset, m_room});
        insertText(QStringView(run->text).mid(m_offset, length), RichTextDocument::charFormat(run->style, m_style));
        m_offset += length;
        m_room -= length;
        if (m_offset < run->text.size())
            return;
    } else {
        const std::size_t index = m_picture++;
        RichTextDocument::insertAttachment(m_cursor, std::get<TextAttachment>(element),
                                           index < m_pictures.size() ? m_pictures[index] : AttachmentPicture{}, index,
                                           m_style);
        ++m_blockFill;
        --m_room;
    }
    ++m_element;
    m_offset = 0;
}

void QuickLookText::insertText(QStringView text, const QTextCharFormat& format)
{
    while (!text.isEmpty()) {
        qsizetype end = 0;
        while (end < text.size() && !isParagraphBreak(text[end]))
            ++end;
        insertLine(text.left(end), format);
        if (end == text.size())
            return;
        // "\r\n" is one break.
        const qsizetype next = text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? end + 2 : end + 1;
        breakBlock(false);
        text = text.mid(next);
    }
}

void QuickLookText::insertLine(QStringView line, const QTextCharFormat& format)
{
    while (!line.isEmpty()) {
        const qsizetype room = blockLength - m_blockFill;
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

void QuickLookText::breakBlock(bool continuation)
{
    QTextBlockFormat format = m_cursor.blockFormat();
    if (continuation)
        format.setProperty(continuationProperty, true);
    else
        format.clearProperty(continuationProperty);
    m_cursor.insertBlock(format, m_cursor.charFormat());
    m_blockFill = 0;
}

QString QuickLookText::plainText(int from, int to) const
{
    if (to < 0)
        to = document()->characterCount() - 1;
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from && !isContinuation(block))
            text += u'\n';
        const int start = std::max(from - block.position(), 0);
        const int end = std::min(to - block.position(), block.length() - 1);
        if (end > start)
            text += block.text().mid(start, end - start);
    }
    return text;
}

QMimeData* QuickLookText::createMimeDataFromSelection() const
{
    // The editor's own data makes its plain text when asked: the text goes into data of our own.
    const std::unique_ptr<QMimeData> rich(QTextEdit::createMimeDataFromSelection());
    auto* data = new QMimeData;
    if (rich->hasHtml())
        data->setHtml(rich->html());
    const QTextCursor selection = textCursor();
    data->setText(plainText(selection.selectionStart(), selection.selectionEnd()));
    return data;
}

void QuickLookText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // A new width lays the text out again: a slice at a time, from the top.
    m_laidOut = 0;
    scheduleStep();
}

}  // namespace tz
