#pragma once

#include "interface/Palette.h"
#include "interface/RichTextDocument.h"
#include "richtext/RichText.h"

#include <QTextEdit>

#include <memory>
#include <vector>

namespace tz {

// The viewer's text, read-only and wrapped. The text goes into the view a slice
// at a time, each slice laid out before the next, so the GUI thread never waits
// on megabytes: the start shows at once and the rest follows. A paragraph longer
// than a block (a one-line text of a megabyte) is laid out as several blocks,
// since laying out one huge block takes minutes; copying joins them again.
class RichTextInserter;

class QuickLookText : public QTextEdit {
    Q_OBJECT
public:
    // The text at most this long (UTF-16 units) is shown; beyond it a text of any
    // length would hold that much memory again in the document and its layout.
    static constexpr qsizetype shownLength = qsizetype(16) << 20;
    // The longest block: laying out a line without a space grows with the square of its length.
    static constexpr qsizetype blockLength = 2000;

    // `pictures`: those of the text's attachments, in text order.
    QuickLookText(RichText text, std::vector<AttachmentPicture> pictures, const RichTextStyle& style,
                  QWidget* parent = nullptr);
    ~QuickLookText() override;

    // The viewer's look in a theme: the interface font, the theme's text colours
    // and its accent for links, explicit colours adapted in the dark appearance.
    static RichTextStyle style(const Palette& theme);

    // True once the whole text is in the view.
    bool isComplete() const;
    // The text in the view between two positions (all of it by default) as plain
    // text, without the breaks the view makes in long paragraphs; a table's
    // cells parted by tabs.
    QString plainText(int from = 0, int to = -1) const;

signals:
    // The whole text is in the view.
    void completed();

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void step();
    void scheduleStep();
    bool layOutSome();
    void fillSome();

    const RichText m_text;
    const std::vector<AttachmentPicture> m_pictures;
    std::unique_ptr<RichTextInserter> m_inserter;
    qsizetype m_room = shownLength;
    int m_laidOut = 0;  // the document is laid out up to this position
    bool m_stepping = false;
    bool m_announced = false;
};

}  // namespace tz
