#include "QuickLookText.h"

#include "interface/InterfaceFont.h"
#include "interface/OverlayScrollBar.h"
#include "interface/RichTextInserter.h"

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

}  // namespace

QuickLookText::QuickLookText(RichText text, std::vector<AttachmentPicture> pictures, const RichTextStyle& style,
                             QWidget* parent)
    : QTextEdit(parent), m_text(std::move(text)), m_pictures(std::move(pictures))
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
    m_inserter = std::make_unique<RichTextInserter>(*document(), m_text, m_pictures, style, blockLength);
    // The start shows at once; the rest follows a slice per turn of the event loop.
    step();
    // The view's own cursor moved along with the first slice; back at the start,
    // it stays there as the rest goes in after it (the first show scrolls to it).
    setTextCursor(QTextCursor(document()));
}

QuickLookText::~QuickLookText() = default;

bool QuickLookText::isComplete() const { return m_inserter->isComplete() || m_room <= 0; }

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
    if (m_inserter->isInTable())
        return false;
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
    m_room -= m_inserter->insertSome(std::min(insertLength, m_room));
    if (m_room <= 0)
        m_inserter->finish();
}

QString QuickLookText::plainText(int from, int to) const { return RichTextInserter::plainText(*document(), from, to); }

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
