/*
 * Builds and queries RichText values: a list of text runs and attachments, a UTF-16 length kept in
 * step with every append, and a layout. Appending strips U+FFFC from text, drops text left empty,
 * and merges a run into the one before it when their styles match. The queries walk the elements
 * and add up lengths, counting each attachment as one unit.
 */
#include "RichText.h"

#include <cmath>

namespace tz {

// The result moves in half-point steps: 12 pt gives round(8)/2 = 4, and 13 pt gives round(8.67)/2
// = 4.5.
double superscriptOffset(double pointSize) { return std::round(pointSize * 2 / 3) / 2; }

// The result is negative, which lowers the text: 12 pt gives -round(4.8)/2 = -2.5.
double subscriptOffset(double pointSize) { return -std::round(pointSize * 2 / 5) / 2; }

std::optional<Rgb> plainColor(const TextColor& color)
{
    if (const auto* rgb = std::get_if<Rgb>(&color))
        return *rgb;
    if (const auto* semantic = std::get_if<SemanticColor>(&color); semantic && *semantic == SemanticColor::SecondaryLabel)
        return Rgb{128, 128, 128};
    return std::nullopt;
}

RichText RichText::plain(const QString& text, const TextStyle& style)
{
    RichText result;
    result.appendText(text, style);
    return result;
}

RichText RichText::picture(TextAttachment attachment)
{
    RichText result;
    result.appendAttachment(std::move(attachment));
    return result;
}

void RichText::append(const RichText& other)
{
    // The layout is appended first, while m_length is still the offset where other's text will
    // start; after the loop it would be the new end.
    if (!other.m_layout.isEmpty())
        m_layout.append(other.m_layout, m_length);
    for (const Element& element : other.m_elements) {
        // Going through appendText lets other's first run merge with this text's last run when
        // their styles match.
        if (const auto* run = std::get_if<TextRun>(&element))
            appendText(run->text, run->style);
        else
            appendAttachment(std::get<TextAttachment>(element));
    }
}

void RichText::appendText(const QString& text, const TextStyle& style)
{
    QString clean = text;  // shares the text's data unless there is something to drop
    if (clean.contains(QChar(attachmentCharacter)))
        clean.remove(QChar(attachmentCharacter));
    // Text made only of attachment characters adds nothing, so no run is ever empty.
    if (clean.isEmpty())
        return;
    m_length += clean.size();
    if (!m_elements.empty())
        if (auto* last = std::get_if<TextRun>(&m_elements.back()); last && last->style == style) {
            last->text += clean;
            return;
        }
    m_elements.push_back(TextRun{std::move(clean), style});
}

void RichText::appendAttachment(TextAttachment attachment)
{
    m_elements.push_back(std::move(attachment));
    m_length += 1;
}

QString RichText::plainString() const
{
    QString result;
    result.reserve(m_length);
    for (const Element& element : m_elements) {
        if (const auto* run = std::get_if<TextRun>(&element))
            result += run->text;
        else
            result += QChar(attachmentCharacter);
    }
    return result;
}

qsizetype RichText::attachmentCount() const
{
    qsizetype count = 0;
    for (const Element& element : m_elements)
        count += std::holds_alternative<TextAttachment>(element) ? 1 : 0;
    return count;
}

std::optional<TextStyle> RichText::styleAt(qsizetype index) const
{
    if (index < 0)
        return std::nullopt;
    qsizetype start = 0;
    for (const Element& element : m_elements) {
        const auto* run = std::get_if<TextRun>(&element);
        // An attachment counts as one unit. With "ab", a picture, then "cd", index 2 is the
        // picture and gives none, and index 3 gives the style of "cd".
        const qsizetype length = run ? run->text.size() : 1;
        if (index < start + length)
            return run ? std::optional<TextStyle>(run->style) : std::nullopt;
        start += length;
    }
    return std::nullopt;
}

std::vector<AttachmentRun> RichText::attachmentRuns() const
{
    std::vector<AttachmentRun> runs;
    qsizetype location = 0;
    for (const Element& element : m_elements) {
        if (const auto* attachment = std::get_if<TextAttachment>(&element)) {
            runs.push_back(AttachmentRun{location, 1, *attachment, {}});
            location += 1;
            continue;
        }
        const TextRun& run = std::get<TextRun>(element);
        // A text group starts at the beginning or after an attachment, and later text runs join
        // it. For example, "ab", a picture, "cd", "ef" give runs at 0 (length 2), 2 (length 1) and
        // 3 (length 4).
        if (runs.empty() || runs.back().attachment)
            runs.push_back(AttachmentRun{location, 0, std::nullopt, {}});
        runs.back().text.appendText(run.text, run.style);
        runs.back().length += run.text.size();
        location += run.text.size();
    }
    return runs;
}

}  // namespace tz
