/*
 * Turns a RichText into 7-bit RTF in one pass. collectTables gathers the fonts and colours the
 * runs use, writeHeader emits them as the font and colour tables, and each element then becomes
 * either a run or an attachment group. m_state holds what the reader already assumes, so each run
 * emits only the control words that differ from it. The calls must go in the order run() makes
 * them, because the indexes stateOf returns refer to the tables that collectTables filled.
 */
#include "RtfWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tz::RtfWriter {
namespace {

// The name the other platform's RTF gives its system font.
constexpr char systemFontName[] = ".AppleSystemUIFont";

// What the reader assumes until told otherwise, and what the writer has told it.
struct State {
    // These defaults match what \plain resets to, and the header ends with \plain: font 0 and 24
    // half points, that is 12 points.
    int font = 0;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0;       // 0: the default colour
    int background = 0;  // 0: none
    int baseline = 0;    // half points

    bool operator==(const State&) const = default;
};

void appendEscaped(QByteArray& out, QStringView text, bool fontName = false)
{
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (fontName && c == ';') {
            out += "\\'3b";  // a literal ';' would end the font's entry
        } else if (c == '\n') {
            out += "\\par\n";
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == 0x2028) {
            out += "\\line ";
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            // One escape per UTF-16 unit; RTF's parameter is a signed 16-bit number.
            out += "\\u";
            out += QByteArray::number(c > 32767 ? int(c) - 65536 : int(c));
            out += ' ';
        }
    }
}

class Writer {
public:
    Writer(const RichText& text, const QStringList* fileNames) : m_text(text), m_fileNames(fileNames) {}
    QByteArray run();

private:
    void collectTables();
    int fontIndex(const QString& family) const;
    int colorIndex(const std::optional<Rgb>& rgb) const;
    State stateOf(const TextStyle& style) const;
    void writeHeader();
    static void writeChanges(QByteArray& out, const State& from, const State& to);
    void writeRun(const TextRun& run);
    void writeAttachment(const TextAttachment& attachment, qsizetype index);

    const RichText& m_text;
    const QStringList* m_fileNames;
    QStringList m_fonts;
    std::vector<Rgb> m_colors;
    State m_state;
    QByteArray m_out;
};

void Writer::collectTables()
{
    // Index 0 stays the empty family, so a run with no family maps to f0, and so does any family
    // fontIndex cannot find.
    m_fonts.append(QString());  // f0 = the system font, the default
    for (const RichText::Element& element : m_text.elements()) {
        const auto* run = std::get_if<TextRun>(&element);
        if (!run)
            continue;
        if (!m_fonts.contains(run->style.family))
            m_fonts.append(run->style.family);
        // Foreground and background colours share one table, and each colour is listed once, in
        // order of first use.
        for (const std::optional<Rgb>& rgb : {plainColor(run->style.color), run->style.background})
            if (rgb && std::find(m_colors.begin(), m_colors.end(), *rgb) == m_colors.end())
                m_colors.push_back(*rgb);
    }
}

int Writer::fontIndex(const QString& family) const { return int(std::max<qsizetype>(m_fonts.indexOf(family), 0)); }

// Colour table entry 0 is the empty entry before the header's first ';', meaning default or none.
// So the colour at position 0 of m_colors is \cf1. The colour must be one that collectTables
// gathered.
int Writer::colorIndex(const std::optional<Rgb>& rgb) const
{
    if (!rgb)
        return 0;
    return int(std::find(m_colors.begin(), m_colors.end(), *rgb) - m_colors.begin()) + 1;
}

State Writer::stateOf(const TextStyle& style) const
{
    State state;
    state.font = fontIndex(style.family);
    // Sizes are counted in half points, so 12.5 points becomes 25. The clamp keeps a zero or huge
    // size within 1 to 20000.
    state.halfPoints = int(std::clamp(std::lround(style.pointSize * 2), 1L, 20000L));
    state.bold = style.bold;
    state.italic = style.italic;
    state.underline = style.underline;
    state.strike = style.strike;
    state.color = colorIndex(plainColor(style.color));
    state.background = colorIndex(style.background);
    state.baseline = int(std::clamp(std::lround(style.baselineOffset * 2), -20000L, 20000L));
    return state;
}

void Writer::writeHeader()
{
    m_out += "{\\rtf1\\ansi\\ansicpg1252\\uc0\\deff0\n{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        m_out += "\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        if (m_fonts[i].isEmpty())
            m_out += systemFontName;
        else
            appendEscaped(m_out, m_fonts[i], true);
        m_out += ';';
    }
    m_out += "}\n{\\colortbl;";
    for (const Rgb& rgb : m_colors)
        m_out += "\\red" + QByteArray::number(rgb.red) + "\\green" + QByteArray::number(rgb.green) + "\\blue"
                 + QByteArray::number(rgb.blue) + ';';
    // \plain puts the reader into the state that State's defaults describe, and m_state starts
    // with those defaults.
    m_out += "}\n\\pard\\plain ";
}

// Emits only the words that move the reader from `from` to `to`. Going from the defaults to bold
// 14-point text writes "\fs28\b ".
void Writer::writeChanges(QByteArray& out, const State& from, const State& to)
{
    const qsizetype before = out.size();
    const auto flag = [&](bool was, bool is, const char* on, const char* off) {
        if (was != is)
            out += is ? on : off;
    };
    if (from.font != to.font)
        out += "\\f" + QByteArray::number(to.font);
    if (from.halfPoints != to.halfPoints)
        out += "\\fs" + QByteArray::number(to.halfPoints);
    flag(from.bold, to.bold, "\\b", "\\b0");
    flag(from.italic, to.italic, "\\i", "\\i0");
    flag(from.underline, to.underline, "\\ul", "\\ulnone");
    flag(from.strike, to.strike, "\\strike", "\\strike0");
    if (from.color != to.color)
        out += "\\cf" + QByteArray::number(to.color);
    if (from.background != to.background)
        out += "\\cb" + QByteArray::number(to.background);
    if (from.baseline != to.baseline)
        out += to.baseline < 0 ? "\\dn" + QByteArray::number(-to.baseline) : "\\up" + QByteArray::number(to.baseline);
    if (out.size() != before)
        out += ' ';  // ends the last word, so the text may start with anything
}

void Writer::writeRun(const TextRun& run)
{
    const State wanted = stateOf(run.style);
    // A plain run changes the reader's state for good, so m_state follows it.
    if (run.style.link.isEmpty()) {
        writeChanges(m_out, m_state, wanted);
        m_state = wanted;
        appendEscaped(m_out, run.text);
        return;
    }
    // A link is a field; its result group's formatting ends with the group.
    m_out += "{\\field{\\*\\fldinst{HYPERLINK \"";
    QString target = run.style.link;
    // The instruction wraps the target in quotes, so a quote inside the target is written as %22.
    target.replace(u'"', QLatin1String("%22"));
    appendEscaped(m_out, target);
    m_out += "\"}}{\\fldrslt ";
    // m_state is left unchanged, because the reader returns to it when the result group closes.
    writeChanges(m_out, m_state, wanted);
    appendEscaped(m_out, run.text);
    m_out += "}}";
}

void Writer::writeAttachment(const TextAttachment& attachment, qsizetype index)
{
    // `index` counts every attachment in text order, so skipping one here keeps the later ones
    // matched to their names.
    if (!m_fileNames || index >= m_fileNames->size())
        return;
    m_out += "{{\\NeXTGraphic ";
    appendEscaped(m_out, m_fileNames->at(index));
    if (!attachment.bounds.isEmpty()) {
        // Bounds are written in twips, 20 per point, after capping at 1e6 so that lround stays in
        // range. A width of 100 gives \width2000.
        m_out += " \\width" + QByteArray::number(std::lround(std::min(attachment.bounds.width(), 1e6) * 20));
        m_out += " \\height" + QByteArray::number(std::lround(std::min(attachment.bounds.height(), 1e6) * 20));
    }
    // The marker character, "always 0xAC" in the other platform's RTFD.
    m_out += "}\\'ac}";
}

QByteArray Writer::run()
{
    collectTables();
    // The reservation is only an estimate; the array still grows when escapes make the text
    // longer.
    m_out.reserve(m_text.length() + 256);
    writeHeader();
    qsizetype attachments = 0;
    for (const RichText::Element& element : m_text.elements()) {
        if (const auto* run = std::get_if<TextRun>(&element))
            writeRun(*run);
        else
            writeAttachment(std::get<TextAttachment>(element), attachments++);
    }
    // Closes the group that the header opened with {\rtf1.
    m_out += '}';
    return m_out;
}

}  // namespace

// With no file names, writeAttachment writes nothing, so plain RTF leaves attachments out.
QByteArray write(const RichText& text) { return Writer(text, nullptr).run(); }

QByteArray writeRtfdText(const RichText& text, const QStringList& fileNames) { return Writer(text, &fileNames).run(); }

}  // namespace tz::RtfWriter
