#pragma once

#include "interface/Palette.h"
#include "interface/RichTextDocument.h"
#include "richtext/RichText.h"

#include <QTextCursor>
#include <QTextEdit>

#include <vector>

namespace tz {

// The viewer's text, read-only and wrapped. The text goes into the view a slice
// at a time, each slice laid out before the next, so the GUI thread never waits
// on megabytes: the start shows at once and the rest follows. A paragraph longer
// than a block (a one-line text of a megabyte) is laid out as several blocks,
// since laying out one huge block takes minutes; copying joins them again.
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

    // The viewer's look in a theme: the interface font, the theme's text colours
    // and its accent for links, explicit colours adapted in the dark appearance.
    static RichTextStyle style(const Palette& theme);

    // True once the whole text is in the view.
    bool isComplete() const { return m_element >= m_text.elements().size() || m_room <= 0; }
    // The text in the view between two positions (all of it by default) as plain
    // text, without the breaks the view makes in long paragraphs.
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
    void insertText(QStringView text, const QTextCharFormat& format);
    void insertLine(QStringView line, const QTextCharFormat& format);
    void breakBlock(bool continuation);

    RichText m_text;
    std::vector<AttachmentPicture> m_pictures;
    RichTextStyle m_style;
    std::size_t m_element = 0;  // the next element to insert
    qsizetype m_offset = 0;     // into that element's run
    std::size_t m_picture = 0;  // the next attachment
    qsizetype m_room = shownLength;
    qsizetype m_blockFill = 0;  // UTF-16 units in the current block
    QTextCursor m_cursor;
    int m_laidOut = 0;  // the document is laid out up to this position
    bool m_stepping = false;
    bool m_announced = false;
};

}  // namespace tz
