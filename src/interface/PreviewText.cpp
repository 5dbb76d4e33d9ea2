/*
 * Builds the preview's text document on a background worker from the payload's text and hands it
 * to the DocumentView, or signals noText when the payload has none. The document holds at most
 * shownLimit characters, then an empty line and a smaller note in secondary colour giving the full
 * length.
 */
#include "PreviewText.h"

#include "InterfaceFont.h"
#include "RichTextDocument.h"

#include <QLocale>
#include <QTextBlockFormat>
#include <QTextCursor>

namespace tz {

PreviewText::PreviewText(const Payload& payload, QWidget* parent)
    : DocumentView(Sizing::FitText, parent)
{
    m_work.run<DocumentHandoff>(
        [payload] {
            const std::optional<QString> text = payload.text();
            return text ? DocumentHandoff(document(*text)) : DocumentHandoff();
        },
        [this](DocumentHandoff made) {
            if (!made) {
                emit noText();
                return;
            }
            show(made.take());
            // Set only after show, so isReady never reports true for an empty view.
            m_ready = true;
            emit shown();
        });
}

QString PreviewText::remainderNote(qsizetype total)
{
    // A fixed English locale groups digits the same way everywhere: a total of 25000 gives
    // "Showing the first 10,000 of 25,000 characters".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("Showing the first %1 of %2 characters")
        .arg(english.toString(shownLimit), english.toString(total));
}

std::unique_ptr<QTextDocument> PreviewText::document(const QString& text)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setDefaultFont(InterfaceFont::font(13));
    RichTextDocument::setTabStops(*document);
    qsizetype shown = std::min(text.size(), shownLimit);
    // Never split a surrogate pair.
    if (shown < text.size() && shown > 0 && text.at(shown - 1).isHighSurrogate())
        --shown;
    QTextCursor cursor(document.get());
    QTextBlockFormat spacing;
    spacing.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(spacing);
    cursor.insertText(text.left(shown));
    if (shown < text.size()) {
        QTextCharFormat note;
        note.setFont(InterfaceFont::font(11));
        note.setForeground(RichTextDocument::secondaryLabel());
        cursor.insertBlock(spacing);
        cursor.insertBlock(spacing);
        cursor.insertText(remainderNote(text.size()), note);
    }
    return document;
}

}  // namespace tz
