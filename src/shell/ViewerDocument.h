#pragma once

#include "richtext/RichText.h"

#include <QImage>
#include <QPalette>

#include <memory>
#include <vector>

class QTextDocument;

namespace tz::ViewerDocument {

// Fills `document` (emptied first) with `text` for display. `pictures` holds
// the decoded picture of each attachment in text order; a missing or null one is
// decoded here from the attachment's bytes. Semantic colours take `palette`'s
// text colours; a font of N points is N pixels.
void fill(QTextDocument& document, const RichText& text, const std::vector<QImage>& pictures, const QPalette& palette);

// The text at most this long (UTF-16 units) is shown; beyond it a text of any
// length would hold that much memory again in the document and its layout.
inline constexpr qsizetype shownLength = qsizetype(16) << 20;

// A new document for the text view, made on the calling thread (any thread):
// `text` filled in up to `shownLength`, with the viewer's insets (24 and 20).
std::unique_ptr<QTextDocument> build(const RichText& text, const std::vector<QImage>& pictures, const QPalette& palette);

}  // namespace tz::ViewerDocument
