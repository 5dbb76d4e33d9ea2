#pragma once

#include "Rgb.h"
#include "TextLayout.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>
#include <vector>

namespace tz {

// Our stand-in for the other platform's attributed strings:
// text runs with their style and picture attachments, as a plain value that
// any thread may use. The readers and writers of RTF, RTFD and HTML live in
// their own files; RichTextFormat.h is their single entry.

// Colours that follow the appearance; the viewer's labelColor and
// secondaryLabelColor. Writers put them down as plain colours.
enum class SemanticColor : quint8 { Label, SecondaryLabel };

// No colour set (the reader's default), a plain colour, or a semantic one.
using TextColor = std::variant<std::monostate, Rgb, SemanticColor>;

struct TextStyle {
    QString family;                  // empty: the system font
    double pointSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    TextColor color;
    std::optional<Rgb> background;
    double baselineOffset = 0;       // points; positive raises the text
    QString link;                    // empty: no link

    bool operator==(const TextStyle&) const = default;
};

// The baseline offset, in points, of superscript and of subscript in a font of `pointSize`.
double superscriptOffset(double pointSize);
double subscriptOffset(double pointSize);
// A colour as formats without semantic colours write it: the secondary label
// colour is a mid grey; none for the label colour (the default text colour).
std::optional<Rgb> plainColor(const TextColor& color);

// A picture in the text: one attachment character (U+FFFC) in the plain string.
struct TextAttachment {
    QString fileName;                // the file wrapper's preferred name, "image.png"
    std::optional<QByteArray> bytes; // the file's contents; none when the file is missing
    QSizeF bounds;                   // in points; empty: the picture's own size

    bool operator==(const TextAttachment&) const = default;
};

struct TextRun {
    QString text;                    // never empty, never holds U+FFFC
    TextStyle style;

    bool operator==(const TextRun&) const = default;
};

struct AttachmentRun;

class RichText {
public:
    using Element = std::variant<TextRun, TextAttachment>;

    static constexpr char16_t attachmentCharacter = u'\uFFFC';

    RichText() = default;
    // `text` in one style; attachment characters in it are dropped.
    static RichText plain(const QString& text, const TextStyle& style = {});
    static RichText picture(TextAttachment attachment);

    // Appends; a text run whose style equals that of the run before it joins
    // that run, so equal texts have equal elements. Attachment characters in
    // appended text are dropped: only an attachment makes one.
    void append(const RichText& other);
    void appendText(const QString& text, const TextStyle& style);
    void appendAttachment(TextAttachment attachment);

    const std::vector<Element>& elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.empty(); }

    // The text with U+FFFC in place of each attachment.
    QString plainString() const;
    // Length of plainString() in UTF-16 units.
    qsizetype length() const { return m_length; }
    qsizetype attachmentCount() const;

    // The style of the text at a UTF-16 index; none past the end and on an attachment.
    std::optional<TextStyle> styleAt(qsizetype index) const;

    // The text in runs of the attachment attribute, in text order: each
    // attachment a run of its own, the text between two attachments one run.
    // The runs keep no layout.
    std::vector<AttachmentRun> attachmentRuns() const;

    // How the text is set out in paragraphs and tables; append() carries it along.
    const TextLayout& layout() const { return m_layout; }
    void setLayout(TextLayout layout) { m_layout = std::move(layout); }

    bool operator==(const RichText& other) const
    {
        return m_elements == other.m_elements && m_layout == other.m_layout;
    }

private:
    std::vector<Element> m_elements;
    qsizetype m_length = 0;
    TextLayout m_layout;
};

struct AttachmentRun {
    qsizetype location = 0;                 // UTF-16 index in plainString()
    qsizetype length = 0;                   // UTF-16 units
    std::optional<TextAttachment> attachment; // set for an attachment run (length 1)
    RichText text;                          // the text between attachments otherwise
};

}  // namespace tz
