#pragma once

#include <QTextDocument>

#include <memory>

namespace tz {

class RichText;

// Builds a text document for display from a rich text value, with its pictures
// decoded and shrunk to at most `maxPictureWidth` points. Runs on any thread;
// the document belongs to the calling thread until moved.
namespace RichTextDocument {

// Colour for text marked with the secondary label colour.
QColor secondaryLabel();

std::unique_ptr<QTextDocument> build(const RichText& text, qreal maxPictureWidth);

}  // namespace RichTextDocument
}  // namespace tz
