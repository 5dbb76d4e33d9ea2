/*
 * DocumentHandoff carries a QTextDocument built on another thread to the GUI thread, and
 * DocumentView shows it read-only. The handoff moves the document to the application's thread at
 * once and keeps it in a shared Holder, so all copies of one handoff share one document. The first
 * take empties it for every copy; if no copy takes it, the Holder deletes it with deleteLater once
 * the last copy is gone. show makes the view the document's parent before handing the document to
 * setDocument.
 */
#include "DocumentView.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QScrollBar>

#include <cmath>

namespace tz {

DocumentHandoff::DocumentHandoff(std::unique_ptr<QTextDocument> document)
    : m_holder(std::make_shared<Holder>())
{
    // Qt can only push an object to another thread from the thread it currently lives in, so this
    // must run on the thread that made the document.
    document->moveToThread(QCoreApplication::instance()->thread());
    m_holder->document = document.release();
}

std::unique_ptr<QTextDocument> DocumentHandoff::take() const
{
    // std::exchange hands out the pointer and leaves null behind, so a second take, or a take on a
    // default-constructed handoff, returns an empty pointer.
    return std::unique_ptr<QTextDocument>(m_holder ? std::exchange(m_holder->document, nullptr) : nullptr);
}

DocumentHandoff::Holder::~Holder()
{
    // deleteLater leaves the deletion to the event loop of the document's thread.
    if (document)
        document->deleteLater();
}

DocumentView::DocumentView(Sizing sizing, QWidget* parent)
    : QTextEdit(parent)
    , m_sizing(sizing)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // FitText never scrolls itself; its height comes from heightForWidth instead.
    setVerticalScrollBarPolicy(sizing == Sizing::FitText ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setDocumentMargin(0);
    if (sizing == Sizing::FitText) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
}

void DocumentView::show(std::unique_ptr<QTextDocument> document)
{
    // The text control deletes the document it made itself when it is replaced.
    document->setParent(this);
    setDocument(document.release());
    updateGeometry();
}

int DocumentView::heightForWidth(int width) const
{
    // Laying the text out at a new width is the document's one costly step; it
    // is asked for only by the layout, once per width.
    QTextDocument* doc = document();
    if (doc->textWidth() != width)
        doc->setTextWidth(width);
    return int(std::ceil(doc->size().height()));
}

QSize DocumentView::sizeHint() const
{
    if (m_sizing == Sizing::Scroll)
        return QTextEdit::sizeHint();
    // With no width yet, the hint is computed at 193 points.
    const int width = this->width() > 0 ? this->width() : 193;
    return QSize(width, heightForWidth(width));
}

void DocumentView::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // A resize can leave the text scrolled; FitText shows the whole text, so the offset goes back
    // to the top.
    if (m_sizing == Sizing::FitText)
        verticalScrollBar()->setValue(0);
}

}  // namespace tz
