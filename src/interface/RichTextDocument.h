#pragma once

#include "platform/PictureBudget.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>

#include <limits>
#include <memory>
#include <vector>

class QTextCursor;

namespace tz {

class RichText;
struct TextAttachment;
struct TextStyle;

// How a document shows a rich text: what the preview shelf and the viewer do differently.
struct RichTextStyle {
    QFont font;             // runs without a family of their own; sizes come from the text (a point is a pixel)
    QColor label;           // label-coloured runs and runs without a colour; invalid: the document's own colour
    QColor secondaryLabel;  // secondary-label runs and what stands for a picture not shown
    bool underlineLinks = false;
    QColor link;            // linked runs; invalid: the run's own colour
    // Dark text on a dark background never happens: explicit colours keep their
    // hue with their lightness turned over (dark text light, a light background dark).
    bool adaptiveDark = false;
    qreal maxPictureWidth = std::numeric_limits<qreal>::infinity();  // wider pictures are shown this wide
    // A picture not shown (no bytes, or bytes that do not decode) stands as its
    // file name in brackets; otherwise as the attachment character.
    bool namesMissingPictures = false;
};

// An attachment's picture as shown, or what stands in its place.
struct AttachmentPicture {
    QImage image;
    QString placeholder;  // shown, in the secondary colour, for a null image; empty: as the style says
};

// Builds a text document for display from a rich text value and the pictures of
// its attachments (in text order; missing ones show their placeholder), set
// out as its layout says (see RichTextInserter). Runs on any thread; the
// document belongs to the calling thread until moved.
namespace RichTextDocument {

// Tab stops this far apart (a point is a pixel): lists read with their markers
// as "tab, bullet, tab", and Qt's default of 80 pixels would set each bullet 80
// pixels in and its item 80 further, a third of the shelf's width.
inline constexpr qreal tabStopDistance = 28;
// Sets `document`'s tab stops `tabStopDistance` apart.
void setTabStops(QTextDocument& document);

// The preview shelf's colour for text marked with the secondary label colour.
QColor secondaryLabel();

// The size a view decodes an attachment's picture at, at most; invalid: its own size.
using PictureSize = QSize (*)(const TextAttachment& attachment);
// A picture decoded within `budget` at most `size` large. One beyond the budget
// holds the placeholder that says why; one that does not decode is null.
AttachmentPicture decodePicture(const QByteArray& bytes, PictureBudget& budget, QSize size);
// The pictures of `text`'s attachments in text order, each at the size `sizeFor`
// gives, all within `budget`. Any thread.
std::vector<AttachmentPicture> decodePictures(const RichText& text, PictureBudget& budget, PictureSize sizeFor);

QTextCharFormat charFormat(const TextStyle& style, const RichTextStyle& shown);
// `color` as a dark appearance shows it: hue and saturation kept, lightness turned over.
QColor adaptedForDark(const QColor& color);
// Inserts attachment number `index` at `cursor`: its picture, or its placeholder.
void insertAttachment(QTextCursor& cursor, const TextAttachment& attachment, const AttachmentPicture& picture,
                      std::size_t index, const RichTextStyle& shown);

std::unique_ptr<QTextDocument> build(const RichText& text, const std::vector<AttachmentPicture>& pictures,
                                     const RichTextStyle& shown);

}  // namespace RichTextDocument
}  // namespace tz
