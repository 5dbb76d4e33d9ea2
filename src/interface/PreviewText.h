#pragma once

#include "DocumentView.h"
#include "platform/BackgroundWork.h"

#include "core/Payload.h"

namespace tz {

// The text of a payload in the preview shelf: 13 points with 6 points between
// lines, selectable, as tall as the text. The text is read and laid out into a
// document off the GUI thread. A very long text shows its beginning and says how
// much more there is, so the shelf never waits on laying out megabytes.
class PreviewText : public DocumentView {
    Q_OBJECT
public:
    static constexpr qsizetype shownLimit = 10000;
    static constexpr qreal lineSpacing = 6;

    explicit PreviewText(const Payload& payload, QWidget* parent = nullptr);

    // The document for `text`, its beginning when it is longer than the limit.
    static std::unique_ptr<QTextDocument> document(const QString& text);
    // The note under a text cut at the limit.
    static QString remainderNote(qsizetype total);

    bool isReady() const { return m_ready; }

signals:
    void shown();
    // The payload gave no text after all.
    void noText();

private:
    bool m_ready = false;
    BackgroundWork m_work{this};
};

}  // namespace tz
