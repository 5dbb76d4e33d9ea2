#include "RtfReader.h"

#include "RtfCodePage.h"
#include "RtfVocabulary.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tz::RtfReader {
namespace {

// Groups nested deeper than this are only counted in m_overflow and their content is dropped,
// which bounds the size of m_groups.
constexpr qsizetype maxDepth = 1000;
// Longer words are passed on as an empty word, which matches nothing.
constexpr qsizetype maxWordLength = 32;
// Parameters are capped at this while their digits are read, so long digit strings cannot overflow
// int; a '-' then negates the capped value.
constexpr int maxParameter = 1'000'000'000;

// Where the text of a group goes.
enum class Destination : quint8 {
    Text,              // the document's text
    Skip,              // nothing, and no group inside can bring text back
    Hidden,            // nothing, but \ud, \result or \shprslt inside show text again
    FontTable,
    ColorTable,
    FieldInstruction,  // \fldinst: the field's code, read for HYPERLINK
    Picture,           // \pict: hexadecimal picture data
    Graphic,           // \NeXTGraphic: an RTFD attachment's file name
};

// The state a group inherits from its parent: openGroup copies the top Group but resets star and
// swallowMarker, which apply only to the group where they were set.
struct Group {
    TextStyle style;
    int font = -1;
    int unicodeSkip = 1;  // \ucN
    // -1 outside a \field; otherwise an index into m_fields, inherited by the \fldinst and
    // \fldrslt subgroups.
    int field = -1;
    Destination destination = Destination::Text;
    bool star = false;           // \* seen: an unknown destination word hides the group
    bool swallowMarker = false;  // after a \NeXTGraphic group: its marker character follows
};

struct Font {
    QString family;
    int codePage = 0;
};

struct Picture {
    enum Kind { Other, Png, Jpeg } kind = Other;
    QByteArray data;
    // -1 when no hex digit is waiting; otherwise the high nibble of the next data byte.
    int pendingNibble = -1;
    int goalWidth = 0, goalHeight = 0;  // twips
    int scaleX = 100, scaleY = 100;     // percent
    // Equals m_groups.size() when \pict was read, so closeGroup finishes the picture when that
    // same group closes.
    qsizetype depth = 0;                // the group it lives in
};

struct Graphic {
    QString name;
    bool nameOpen = true;
    int width = 0, height = 0;  // twips
    qsizetype depth = 0;
};

// Converts half-points to points: 24 gives 12.0, values above 20000 are capped so 30000 gives
// 10000.0, and zero or a negative value keeps the previous size.
double clampedPointSize(int halfPoints, double fallback)
{
    if (halfPoints <= 0)
        return fallback;
    return std::min(halfPoints, 20000) / 2.0;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Expects a hex letter: OR-ing 0x20 lowers 'A'..'F' to 'a'..'f', so 'B' gives 11.
    return (c | 0x20) - 'a' + 10;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Parser {
public:
    // Keeps a reference to resolver, so the resolver must outlive the Parser; read() keeps both on
    // its stack.
    Parser(QByteArrayView input, const AttachmentResolver& resolver) : m_in(input), m_resolver(resolver) {}

    RichText run(qsizetype start);

private:
    // Valid only while m_groups is not empty; the callers check m_groups.empty() or m_overflow
    // first.
    Group& group() { return m_groups.back(); }

    void openGroup();
    void closeGroup();
    void control();
    void controlWord(QByteArrayView word, bool hasParameter, int parameter);
    bool destinationWord(QByteArrayView word);
    bool formattingWord(QByteArrayView word, bool hasParameter, int parameter);
    bool tableWord(QByteArrayView word, int parameter);
    bool documentWord(QByteArrayView word, int parameter);
    std::optional<Rgb> color(int index) const;
    bool characterWord(QByteArrayView word);
    void controlSymbol(char c);
    void textBytes(QByteArrayView bytes);
    void hexByte(char byte);
    void skipBinary(int count);

    void flushBytes();
    void appendText(const QString& text);
    void appendCharacter(char16_t c) { appendText(QString(QChar(c))); }
    void commitRun();
    void appendAttachment(TextAttachment attachment);

    int codePage();
    void applyFont(Group& g, int font);
    void finishFontEntry();
    void finishFontTable();
    void finishPicture();
    void finishGraphic();

    QByteArrayView m_in;
    const AttachmentResolver& m_resolver;
    qsizetype m_pos = 0;

    std::vector<Group> m_groups;
    qsizetype m_overflow = 0;  // groups past maxDepth, skipped whole
    int m_unicodeSkipLeft = 0;  // bytes and \'hh still to skip after a \uN: its fallback
    bool m_done = false;

    int m_documentCodePage = RtfCodePage::ansi;
    int m_defaultFont = 0;
    QHash<int, Font> m_fonts;
    // The \fN number of the font-table entry being read, or -1 between entries; m_fontName
    // collects that entry's name.
    int m_fontEntry = -1;
    QString m_fontName;
    std::vector<std::optional<Rgb>> m_colors;
    // The colour-table entry being built; m_colorSet tells whether any \red, \green or \blue was
    // seen, so an empty entry becomes nullopt.
    Rgb m_color;
    bool m_colorSet = false;
    std::vector<QString> m_fields;
    std::optional<Picture> m_picture;
    std::optional<Graphic> m_graphic;

    RtfCodePage m_codePages;
    QByteArray m_bytes;  // undecoded text bytes, all in one code page
    QString m_run;
    TextStyle m_runStyle;
    // Set whenever the group's style may have changed, so appendText compares styles once instead
    // of on every append.
    bool m_styleDirty = true;
    RichText m_result;
};

RichText Parser::run(qsizetype start)
{
    m_pos = start;
    m_groups.reserve(64);
    // Raw CR and LF are skipped, because only \par or an escaped line break makes a newline. Plain
    // text is sliced up to the next brace, backslash or line break, and it is dropped outside any
    // group or inside overflowed groups.
    while (m_pos < m_in.size() && !m_done) {
        const char c = m_in[m_pos];
        if (c == '{') {
            ++m_pos;
            openGroup();
        } else if (c == '}') {
            ++m_pos;
            closeGroup();
        } else if (c == '\\') {
            control();
        } else if (c == '\r' || c == '\n') {
            ++m_pos;
        } else {
            const qsizetype begin = m_pos;
            while (m_pos < m_in.size()) {
                const char d = m_in[m_pos];
                if (d == '{' || d == '}' || d == '\\' || d == '\r' || d == '\n')
                    break;
                ++m_pos;
            }
            if (m_overflow == 0 && !m_groups.empty())
                textBytes(m_in.sliced(begin, m_pos - begin));
        }
    }
    // Input that ends without its final '}' still yields what was read. Pending bytes are flushed
    // first so that an unclosed picture or graphic lands after the text before it, and the last
    // run is committed at the end.
    flushBytes();
    finishPicture();
    finishGraphic();
    commitRun();
    return std::move(m_result);
}

void Parser::openGroup()
{
    flushBytes();
    m_unicodeSkipLeft = 0;
    // Past the limit, each nested '{' only increments m_overflow, so its matching '}' decrements
    // it and the outer group resumes intact.
    if (m_overflow > 0 || qsizetype(m_groups.size()) >= maxDepth) {
        ++m_overflow;
        return;
    }
    // The first '{' starts from the default Group values.
    if (m_groups.empty()) {
        m_groups.emplace_back();
    } else {
        Group copy = group();
        copy.star = false;
        copy.swallowMarker = false;
        m_groups.push_back(std::move(copy));
    }
}

void Parser::closeGroup()
{
    flushBytes();
    m_unicodeSkipLeft = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_groups.empty())
        return;
    // This is the closing group's 1-based level, the same number \pict or \NeXTGraphic recorded.
    const qsizetype depth = qsizetype(m_groups.size());
    if (m_picture && m_picture->depth == depth)
        finishPicture();
    if (m_graphic && m_graphic->depth == depth)
        finishGraphic();
    const Destination closing = group().destination;
    m_groups.pop_back();
    if (m_groups.empty()) {
        m_done = true;  // the end of the document; anything after it is not RTF
        return;
    }
    // The font table is finished only when its outermost group closes, since each entry may sit in
    // a subgroup with the same destination.
    if (closing == Destination::FontTable && group().destination != Destination::FontTable)
        finishFontTable();
    // A colour whose last component had no trailing ';' is still added when the table closes.
    if (closing == Destination::ColorTable && m_colorSet)
        m_colors.push_back(m_color), m_colorSet = false;
    // The restored parent style may differ from the run's, so appendText must compare the styles
    // again.
    m_styleDirty = true;
}

void Parser::control()
{
    ++m_pos;  // the backslash
    if (m_pos >= m_in.size())
        return;
    const char c = m_in[m_pos];
    if (isLetter(c)) {
        const qsizetype begin = m_pos;
        while (m_pos < m_in.size() && isLetter(m_in[m_pos]))
            ++m_pos;
        const QByteArrayView word = m_in.sliced(begin, m_pos - begin);
        bool negative = false;
        // A '-' counts as a sign only when a digit follows: \li-360 reads -360, while \b- leaves
        // the '-' to be read as text.
        if (m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && isDigit(m_in[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        bool hasParameter = false;
        qint64 value = 0;
        while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
            hasParameter = true;
            // Capping at each step keeps the value within maxParameter, so 99999999999 reads as
            // 1000000000.
            value = std::min<qint64>(value * 10 + (m_in[m_pos] - '0'), maxParameter);
            ++m_pos;
        }
        // A single space after a control word is its delimiter, not text.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;
        const int parameter = int(negative ? -value : value);
        // Words longer than the limit are not RTF; they are read and ignored.
        controlWord(word.size() <= maxWordLength ? word : QByteArrayView(), hasParameter, parameter);
        return;
    }
    ++m_pos;
    if (c == '\'') {
        // A \' without two hex digits is dropped, and whatever follows it is read as text.
        if (m_pos + 1 < m_in.size() && isHexDigit(m_in[m_pos]) && isHexDigit(m_in[m_pos + 1])) {
            const char byte = char(hexValue(m_in[m_pos]) * 16 + hexValue(m_in[m_pos + 1]));
            m_pos += 2;
            if (m_overflow == 0 && !m_groups.empty())
                hexByte(byte);
        }
        return;
    }
    if (m_overflow == 0 && !m_groups.empty())
        controlSymbol(c);
}

void Parser::controlSymbol(char c)
{
    if (c == '\\' || c == '{' || c == '}') {
        textBytes(QByteArrayView(&c, 1));
        return;
    }
    // Other symbols decode the buffered bytes first, so text keeps its order around the inserted
    // character.
    flushBytes();
    m_unicodeSkipLeft = 0;
    switch (c) {
    case '*': group().star = true; break;
    case '~': appendCharacter(u'\u00A0'); break;
    case '_': appendCharacter(u'\u2011'); break;
    case '\r':
    case '\n': appendCharacter(u'\n'); break;  // backslash and a line break is \par
    default: break;                             // \- (optional hyphen), \| and \: show nothing
    }
}

void Parser::hexByte(char byte)
{
    // An escaped ';' in a font name is part of the name, not the end of the entry.
    if (group().destination == Destination::FontTable && m_unicodeSkipLeft == 0) {
        m_bytes.append(byte);
        return;
    }
    textBytes(QByteArrayView(&byte, 1));
}

void Parser::textBytes(QByteArrayView bytes)
{
    if (m_unicodeSkipLeft > 0) {
        const qsizetype skipped = std::min<qsizetype>(m_unicodeSkipLeft, bytes.size());
        bytes = bytes.sliced(skipped);
        m_unicodeSkipLeft -= int(skipped);
    }
    if (bytes.isEmpty())
        return;
    Group& g = group();
    switch (g.destination) {
    case Destination::Skip:
    case Destination::Hidden:
        return;
    case Destination::Picture:
        // Hex digits are paired into bytes across calls through pendingNibble; spaces and any
        // other characters in the data are ignored.
        for (const char c : bytes) {
            if (!m_picture || !isHexDigit(c))
                continue;
            if (m_picture->pendingNibble < 0) {
                m_picture->pendingNibble = hexValue(c);
            } else {
                m_picture->data.append(char(m_picture->pendingNibble * 16 + hexValue(c)));
                m_picture->pendingNibble = -1;
            }
        }
        return;
    case Destination::ColorTable:
        // Only ';' matters here. Each one ends an entry, and an entry with no component, such as a
        // bare leading ';', becomes nullopt, so \cf0 then gives no colour.
        for (const char c : bytes)
            if (c == ';') {
                m_colors.push_back(m_colorSet ? std::optional<Rgb>(m_color) : std::nullopt);
                m_color = {};
                m_colorSet = false;
            }
        return;
    case Destination::FontTable:
        for (const char c : bytes) {
            // ';' ends a font entry; the bytes before it are decoded first so the name is complete
            // before finishFontEntry stores it.
            if (c == ';') {
                flushBytes();
                finishFontEntry();
            } else {
                m_bytes.append(c);
            }
        }
        return;
    default:
        break;
    }
    if (g.destination == Destination::Text) {
        // Only the first bytes after a \NeXTGraphic group are checked; the flag is cleared whether
        // or not the marker byte is there.
        if (g.swallowMarker) {
            g.swallowMarker = false;
            if (static_cast<unsigned char>(bytes.front()) == 0xAC)
                bytes = bytes.sliced(1);
        }
        // NUL bytes are dropped from text; the common case without any NUL is appended in one
        // step.
        if (!bytes.contains('\0')) {
            m_bytes.append(bytes.data(), bytes.size());
            return;
        }
        for (const char c : bytes)
            if (c != '\0')
                m_bytes.append(c);
        return;
    }
    // The FieldInstruction and Graphic destinations keep every byte for decoding.
    m_bytes.append(bytes.data(), bytes.size());
}

int Parser::codePage()
{
    // With no font, or a font whose codePage is 0 (from \fcharset 0, 1, 2 or an unlisted value),
    // the document's page applies.
    const Group& g = group();
    if (g.font >= 0) {
        const auto found = m_fonts.constFind(g.font);
        if (found != m_fonts.constEnd() && found->codePage != 0)
            return found->codePage;
    }
    return m_documentCodePage;
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty() || m_groups.empty())
        return;
    // The whole buffer is decoded under the current group's page, which is why callers flush
    // before anything can change the group or its font.
    const QString text = m_codePages.decode(codePage(), m_bytes);
    m_bytes.clear();
    appendText(text);
}

void Parser::appendText(const QString& text)
{
    Group& g = group();
    switch (g.destination) {
    case Destination::Text:
        // A new run starts only when the style really differs, so text continues the same run
        // after style words that had no net effect.
        if (m_styleDirty) {
            if (!m_run.isEmpty() && !(g.style == m_runStyle))
                commitRun();
            m_runStyle = g.style;
            m_styleDirty = false;
        }
        m_run += text;
        return;
    case Destination::FontTable:
        if (m_fontEntry >= 0)
            m_fontName += text;
        return;
    case Destination::FieldInstruction:
        if (g.field >= 0 && g.field < int(m_fields.size()))
            m_fields[size_t(g.field)] += text;
        return;
    case Destination::Graphic:
        if (m_graphic && m_graphic->nameOpen)
            m_graphic->name += text;
        return;
    default:
        return;
    }
}

void Parser::commitRun()
{
    if (m_run.isEmpty())
        return;
    RtfVocabulary::repairSurrogates(m_run);
    m_result.appendText(m_run, m_runStyle);
    m_run.clear();
}

void Parser::appendAttachment(TextAttachment attachment)
{
    // The run so far is committed first, so the attachment follows the text read before it.
    flushBytes();
    commitRun();
    m_result.appendAttachment(std::move(attachment));
}

void Parser::applyFont(Group& g, int font)
{
    g.font = font;
    // A font number not in the table keeps the group's previous family, but the number is still
    // stored for codePage().
    const auto found = m_fonts.constFind(font);
    if (found != m_fonts.constEnd())
        g.style.family = found->family;
}

void Parser::finishFontEntry()
{
    if (m_fontEntry < 0)
        return;
    // Entries are keyed by \fN, so a repeated number replaces the earlier family.
    m_fonts[m_fontEntry].family = RtfVocabulary::normalisedFamily(m_fontName);
    m_fontEntry = -1;
    m_fontName.clear();
}

void Parser::finishFontTable()
{
    flushBytes();
    finishFontEntry();
    // Text before any \f is in the default font.
    for (Group& g : m_groups)
        if (g.font < 0)
            applyFont(g, m_defaultFont);
    m_styleDirty = true;
}

void Parser::finishPicture()
{
    if (!m_picture)
        return;
    Picture picture = std::move(*m_picture);
    m_picture.reset();
    // Pictures other than PNG or JPEG, or with no data, are dropped without an attachment.
    if (picture.kind == Picture::Other || picture.data.isEmpty())
        return;
    TextAttachment attachment;
    attachment.fileName = picture.kind == Picture::Png ? QStringLiteral("image.png") : QStringLiteral("image.jpg");
    attachment.bytes = std::move(picture.data);
    // The size in points is twips / 20 × scale percent: \picwgoal2880 with \picscalex50 gives 72
    // points. Scales below 1 count as 1 percent.
    if (picture.goalWidth > 0 && picture.goalHeight > 0)
        attachment.bounds = QSizeF(picture.goalWidth / 20.0 * std::max(picture.scaleX, 1) / 100.0,
                                   picture.goalHeight / 20.0 * std::max(picture.scaleY, 1) / 100.0);
    appendAttachment(std::move(attachment));
}

void Parser::finishGraphic()
{
    if (!m_graphic)
        return;
    Graphic graphic = std::move(*m_graphic);
    m_graphic.reset();
    // The marker character after the graphic's group stands for it; it is not text.
    if (m_groups.size() >= 2)
        m_groups[m_groups.size() - 2].swallowMarker = true;
    if (!m_resolver)
        return;  // plain RTF has no attachments
    TextAttachment attachment;
    attachment.fileName = graphic.name.trimmed();
    attachment.bytes = m_resolver(attachment.fileName);
    if (graphic.width > 0 && graphic.height > 0)
        attachment.bounds = QSizeF(graphic.width / 20.0, graphic.height / 20.0);
    appendAttachment(std::move(attachment));
}

void Parser::skipBinary(int count)
{
    // \binN data is raw and may contain braces or backslashes, so it is consumed here before the
    // main loop sees it. The count is clamped to what is left of the input, and only a picture
    // keeps the bytes.
    const qsizetype length = std::min<qsizetype>(std::max(count, 0), m_in.size() - m_pos);
    if (m_overflow == 0 && !m_groups.empty() && group().destination == Destination::Picture && m_picture)
        m_picture->data.append(m_in.sliced(m_pos, length));
    m_pos += length;
}

void Parser::controlWord(QByteArrayView word, bool hasParameter, int parameter)
{
    // \bin is handled even in overflowed or skipped groups, since its data must be stepped over in
    // every case.
    if (word == "bin") {
        skipBinary(hasParameter ? parameter : 0);
        return;
    }
    if (m_overflow > 0 || m_groups.empty())
        return;
    flushBytes();
    Group& g = group();
    // \* applies only to the control word right after it, so it is taken and cleared here.
    const bool star = std::exchange(g.star, false);
    // In a Skip group no word can bring text back, unlike in Hidden.
    if (g.destination == Destination::Skip)
        return;
    if (word == "u" && hasParameter) {
        const int code = std::clamp(parameter, -32768, 65535);
        const char16_t unit = char16_t(code < 0 ? code + 65536 : code);
        m_unicodeSkipLeft = 0;
        if (g.destination == Destination::Text && g.swallowMarker) {
            g.swallowMarker = false;
            if (unit == 0xAC || unit == RichText::attachmentCharacter) {
                m_unicodeSkipLeft = g.unicodeSkip;
                return;
            }
        }
        if (unit != 0)
            appendCharacter(unit);
        m_unicodeSkipLeft = g.unicodeSkip;
        return;
    }
    // Only bytes and \'hh count as the fallback of a \uN; a control word ends it.
    m_unicodeSkipLeft = 0;
    if (destinationWord(word))
        return;
    // Any word after \* that destinationWord did not handle hides the rest of the group.
    if (star) {
        g.destination = Destination::Skip;
        return;
    }
    if (g.destination == Destination::Graphic && m_graphic && word != "uc")
        m_graphic->nameOpen = false;
    if (formattingWord(word, hasParameter, parameter))
        return;
    // Special characters such as \par are added only in Text groups; in the other destinations
    // they are ignored.
    if (g.destination == Destination::Text)
        characterWord(word);
}

bool Parser::destinationWord(QByteArrayView word)
{
    Group& g = group();
    const Destination current = g.destination;
    // These words turn text back on only inside Hidden, never inside Skip.
    if (word == "ud" || word == "result" || word == "shprslt") {
        if (current == Destination::Hidden)
            g.destination = Destination::Text;
        return true;
    }
    // Alternative or object content is hidden; a \result or \shprslt child can show it again.
    if (word == "upr" || word == "object" || word == "shp") {
        if (current == Destination::Text)
            g.destination = Destination::Hidden;
        return true;
    }
    if (word == "shppict" || word == "listtext" || word == "pntext")
        return true;  // visible: the picture or the list marker
    if (word == "fonttbl") {
        g.destination = Destination::FontTable;
        return true;
    }
    if (word == "colortbl") {
        g.destination = Destination::ColorTable;
        // A new \colortbl replaces any earlier table.
        m_colors.clear();
        return true;
    }
    // Each \field in visible text gets a new m_fields entry, and its subgroups inherit the index
    // through the copied Group.
    if (word == "field") {
        if (current == Destination::Text) {
            g.field = int(m_fields.size());
            m_fields.emplace_back();
        }
        return true;
    }
    if (word == "fldinst") {
        // A \fldinst outside any field is skipped.
        g.destination = g.field >= 0 ? Destination::FieldInstruction : Destination::Skip;
        return true;
    }
    if (word == "fldrslt") {
        // The link comes from the instruction read so far, so \fldinst must come before \fldrslt.
        if (g.field >= 0 && g.field < int(m_fields.size()) && current == Destination::Text)
            g.style.link = RtfVocabulary::hyperlinkTarget(m_fields[size_t(g.field)]);
        m_styleDirty = true;
        return true;
    }
    // A \pict outside visible text reaches isSkippedDestination, which lists "pict", so its group
    // is skipped; here finishPicture first ends any earlier picture still open.
    if (word == "pict" && current == Destination::Text) {
        finishPicture();
        m_picture = Picture{};
        m_picture->depth = qsizetype(m_groups.size());
        g.destination = Destination::Picture;
        return true;
    }
    if (word == "NeXTGraphic" && current == Destination::Text) {
        finishGraphic();
        m_graphic = Graphic{};
        m_graphic->depth = qsizetype(m_groups.size());
        g.destination = Destination::Graphic;
        return true;
    }
    if (RtfVocabulary::isSkippedDestination(word)) {
        g.destination = Destination::Skip;
        return true;
    }
    return false;
}

// Words inside the font and colour tables, a picture and an RTFD graphic.
bool Parser::tableWord(QByteArrayView word, int parameter)
{
    switch (group().destination) {
    case Destination::FontTable:
        if (word == "f") {
            finishFontEntry();
            m_fontEntry = parameter;
            // \fN finishes the previous entry if its ';' was missing, starts a new entry and
            // resets that font's page.
            m_fonts[parameter] = Font{};
        } else if (word == "fcharset" && m_fontEntry >= 0) {
            m_fonts[m_fontEntry].codePage = RtfCodePage::fromCharset(parameter);
        } else if (word == "cpg" && m_fontEntry >= 0) {
            m_fonts[m_fontEntry].codePage = parameter;
        }
        // Inside the tables, a picture and a graphic every word is consumed, so formatting words
        // there never change the group's style.
        return true;
    case Destination::ColorTable: {
        // Components are clamped to 0..255, so \red300 gives 255.
        const auto component = quint8(std::clamp(parameter, 0, 255));
        quint8* channel = word == "red" ? &m_color.red : word == "green" ? &m_color.green
                                                     : word == "blue"  ? &m_color.blue
                                                                       : nullptr;
        if (channel) {
            *channel = component;
            m_colorSet = true;
        }
        return true;
    }
    case Destination::Picture:
        if (!m_picture)
            return true;
        if (word == "pngblip" || word == "jpegblip")
            m_picture->kind = word == "pngblip" ? Picture::Png : Picture::Jpeg;
        else if (word == "picwgoal")
            m_picture->goalWidth = parameter;
        else if (word == "pichgoal")
            m_picture->goalHeight = parameter;
        else if (word == "picscalex")
            m_picture->scaleX = parameter;
        else if (word == "picscaley")
            m_picture->scaleY = parameter;
        return true;
    case Destination::Graphic:
        if (m_graphic && word == "width")
            m_graphic->width = parameter;
        else if (m_graphic && word == "height")
            m_graphic->height = parameter;
        return true;
    default:
        return false;
    }
}

bool Parser::documentWord(QByteArrayView word, int parameter)
{
    if (word == "ansi")
        m_documentCodePage = RtfCodePage::ansi;
    else if (word == "mac")
        m_documentCodePage = 10000;
    else if (word == "pc")
        m_documentCodePage = 437;
    else if (word == "pca")
        m_documentCodePage = 850;
    else if (word == "ansicpg" && parameter > 0)
        m_documentCodePage = parameter;
    else if (word == "deff")
        m_defaultFont = parameter;
    else if (word == "uc")
        group().unicodeSkip = std::clamp(parameter, 0, 16);
    else
        return false;
    return true;
}

std::optional<Rgb> Parser::color(int index) const
{
    if (index < 0 || index >= int(m_colors.size()))
        return std::nullopt;
    return m_colors[size_t(index)];
}

bool Parser::formattingWord(QByteArrayView word, bool hasParameter, int parameter)
{
    if (tableWord(word, parameter) || documentWord(word, parameter))
        return true;
    Group& g = group();
    TextStyle& s = g.style;
    // A toggle with no parameter or a nonzero one turns on: \b and \b1 set bold, and \b0 clears
    // it.
    const bool on = !hasParameter || parameter != 0;
    if (word == "plain") {
        const QString link = s.link;
        s = TextStyle{};
        s.link = link;  // \plain resets the character format, not the field
        applyFont(g, m_defaultFont);
    } else if (word == "f") {
        applyFont(g, parameter);
    } else if (word == "fs") {
        s.pointSize = clampedPointSize(parameter, s.pointSize);
    } else if (word == "b") {
        s.bold = on;
    } else if (word == "i") {
        s.italic = on;
    } else if (word == "ulnone") {
        s.underline = false;
    } else if (word.startsWith("ul") && word != "ulc") {  // \ulc is the underline's colour
        s.underline = on;
    } else if (word == "strike" || word == "striked") {
        s.strike = on;
    } else if (word == "cf") {
        const std::optional<Rgb> rgb = color(parameter);
        // An index outside the table, or an entry with no components, gives a default TextColor.
        s.color = rgb ? TextColor(*rgb) : TextColor();
    } else if (word == "cb" || word == "highlight" || word == "chcbpat") {
        s.background = color(parameter);
    } else if (word == "up" || word == "dn") {
        s.baselineOffset = (word == "up" ? 1 : -1) * (hasParameter ? parameter : 6) / 2.0;
    } else if (word == "super" || word == "sub") {
        // The offset is computed from the current point size, so a later \fs does not move it.
        s.baselineOffset = word == "super" ? superscriptOffset(s.pointSize) : subscriptOffset(s.pointSize);
    } else if (word == "nosupersub") {
        s.baselineOffset = 0;
    } else {
        return false;
    }
    m_styleDirty = true;
    return true;
}

bool Parser::characterWord(QByteArrayView word)
{
    const std::optional<char16_t> character = RtfVocabulary::specialCharacter(word);
    if (character)
        appendCharacter(*character);
    return character.has_value();
}

}  // namespace

std::optional<RichText> read(QByteArrayView bytes, const AttachmentResolver& resolver)
{
    qsizetype start = 0;
    // Leading spaces, tabs and line breaks are skipped before the "{\rtf" check, and parsing
    // starts at the brace.
    while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\r'
                                    || bytes[start] == '\n'))
        ++start;
    if (!bytes.sliced(start).startsWith("{\\rtf"))
        return std::nullopt;
    try {
        Parser parser(bytes, resolver);
        return parser.run(start);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace tz::RtfReader
