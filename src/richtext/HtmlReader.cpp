#include "HtmlReader.h"

#include "CssStyle.h"
#include "GumboArena.h"
#include "TableGrid.h"
#include "platform/ImageInfo.h"
#include "platform/TypeIdentifier.h"
#include "platform/Utf8.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tz::HtmlReader {
namespace {

using CssStyle::WhiteSpace;

constexpr qsizetype maxInputBytes = 64LL << 20;
constexpr std::size_t baseMemoryBudget = 256u << 20;
constexpr std::size_t maxMemoryBudget = 1024u << 20;
// Gumbo reads several megabytes a second; the budget leaves it ample time for
// real documents and cuts short the quadratic cases.
constexpr std::chrono::milliseconds baseTimeBudget(1000);
constexpr std::chrono::milliseconds timeBudgetPerMiB(1000);

// The charset named by a <meta> in the first 1024 bytes; empty when none.
QByteArray declaredCharset(QByteArrayView bytes)
{
    const QByteArray head = bytes.first(std::min<qsizetype>(bytes.size(), 1024)).toByteArray().toLower();
    for (qsizetype meta = head.indexOf("<meta"); meta >= 0; meta = head.indexOf("<meta", meta + 5)) {
        const qsizetype end = head.indexOf('>', meta);
        const QByteArray tag = head.mid(meta, end < 0 ? -1 : end - meta);
        qsizetype at = tag.indexOf("charset");
        if (at < 0)
            continue;
        at += 7;
        while (at < tag.size() && (tag[at] == ' ' || tag[at] == '\t'))
            ++at;
        if (at >= tag.size() || tag[at] != '=')
            continue;
        ++at;
        while (at < tag.size() && (tag[at] == ' ' || tag[at] == '"' || tag[at] == '\''))
            ++at;
        qsizetype stop = at;
        while (stop < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[stop])) || tag[stop] == '-'
                                     || tag[stop] == '_' || tag[stop] == '.' || tag[stop] == ':'))
            ++stop;
        if (stop > at)
            return tag.mid(at, stop - at);
    }
    return {};
}

QByteArray decodedWith(QStringDecoder& decoder, QByteArrayView bytes)
{
    return QString(decoder.decode(bytes)).toUtf8();
}

// The document as UTF-8, the only input gumbo takes.
QByteArray toUtf8(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decodedWith(decoder, bytes.sliced(2));
    }
    // Programs copy HTML as UTF-8 whatever its <meta> said where it came from, and
    // text in another charset is hardly ever valid UTF-8 by chance.
    if (bytes.isValidUtf8())
        return bytes.toByteArray();
    QByteArray charset = declaredCharset(bytes);
    if (charset.startsWith("utf-16"))
        charset = "utf-8";  // a UTF-16 document without a byte-order mark would not show its <meta>
    if (!charset.isEmpty() && charset != "utf-8" && charset != "utf8") {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decodedWith(decoder, bytes);
    }
    QStringDecoder decoder(charset.isEmpty() ? "windows-1252" : "utf-8");
    return decodedWith(decoder, bytes);
}

bool isSkipped(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_HEAD: case GUMBO_TAG_TITLE: case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEMPLATE: case GUMBO_TAG_NOSCRIPT: case GUMBO_TAG_IFRAME: case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_OBJECT: case GUMBO_TAG_APPLET: case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH: case GUMBO_TAG_SELECT: case GUMBO_TAG_DATALIST: case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_VIDEO: case GUMBO_TAG_CANVAS: case GUMBO_TAG_MAP: case GUMBO_TAG_EMBED:
    case GUMBO_TAG_PARAM: case GUMBO_TAG_INPUT: case GUMBO_TAG_BASE: case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
        return true;
    default:
        return false;
    }
}

bool isBlock(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_ADDRESS: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_ASIDE: case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_CENTER: case GUMBO_TAG_DD: case GUMBO_TAG_DETAILS: case GUMBO_TAG_DIR: case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL: case GUMBO_TAG_DT: case GUMBO_TAG_FIELDSET: case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE: case GUMBO_TAG_FOOTER: case GUMBO_TAG_FORM: case GUMBO_TAG_H1: case GUMBO_TAG_H2:
    case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HGROUP: case GUMBO_TAG_LI: case GUMBO_TAG_LISTING: case GUMBO_TAG_MAIN: case GUMBO_TAG_MENU:
    case GUMBO_TAG_NAV: case GUMBO_TAG_OL: case GUMBO_TAG_P: case GUMBO_TAG_PRE: case GUMBO_TAG_SECTION:
    case GUMBO_TAG_SUMMARY: case GUMBO_TAG_TABLE: case GUMBO_TAG_UL: case GUMBO_TAG_TR: case GUMBO_TAG_XMP:
    case GUMBO_TAG_PLAINTEXT: case GUMBO_TAG_CAPTION: case GUMBO_TAG_LEGEND: case GUMBO_TAG_BODY:
        return true;
    default:
        return false;
    }
}

bool isHtmlSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

QString attribute(const GumboElement& element, const char* name)
{
    const GumboAttribute* found = gumbo_get_attribute(&element.attributes, name);
    return found ? utf8Text(found->value) : QString();
}

bool hasAttribute(const GumboElement& element, const char* name)
{
    return gumbo_get_attribute(&element.attributes, name) != nullptr;
}

// <font size>: 1 to 7, or relative to 3 with a sign.
std::optional<double> fontTagSize(const QString& value)
{
    static const double sizes[] = {7.5, 10, 12, 13.5, 18, 24, 36};
    bool ok = false;
    const QString v = value.trimmed();
    const int number = v.toInt(&ok);
    if (!ok)
        return std::nullopt;
    const int index = (v.startsWith(u'+') || v.startsWith(u'-')) ? 3 + number : number;
    return sizes[std::clamp(index, 1, 7) - 1];
}

// The bytes of a data: URI; none for anything else.
std::optional<std::pair<QByteArray, QByteArray>> dataUri(const QString& source)
{
    const QString uri = source.trimmed();
    if (!uri.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = uri.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QStringView meta = QStringView(uri).sliced(5, comma - 5).trimmed();
    // Pictures make long URIs: the payload is read where it lies, not copied first.
    const QByteArray payload = QStringView(uri).sliced(comma + 1).toLatin1();
    const bool base64 = meta.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive);
    const QByteArray bytes = base64 ? QByteArray::fromBase64(payload) : QByteArray::fromPercentEncoding(payload);
    const qsizetype semicolon = meta.indexOf(u';');
    const QStringView mime = (semicolon < 0 ? meta : meta.first(semicolon)).trimmed();
    return std::pair{mime.toString().toLower().toLatin1(), bytes};
}

// The space a block puts above and below itself by default, in points, as
// browsers' style sheets give it: paragraphs and lists one line of their font,
// headings their own share of theirs.
std::pair<double, double> defaultMargins(GumboTag tag, double fontSize, bool inList)
{
    static const double headingMargins[] = {0.67, 0.83, 1, 1.33, 1.67, 2.33};
    switch (tag) {
    case GUMBO_TAG_P: case GUMBO_TAG_PRE: case GUMBO_TAG_LISTING: case GUMBO_TAG_XMP: case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_FIGURE:
        return {fontSize, fontSize};
    case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_MENU: case GUMBO_TAG_DIR: case GUMBO_TAG_DL:
        // A list inside a list sits tight in its item.
        return inList ? std::pair{0.0, 0.0} : std::pair{fontSize, fontSize};
    case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: {
        const double margin = headingMargins[tag - GUMBO_TAG_H1] * fontSize;
        return {margin, margin};
    }
    default:
        return {0, 0};
    }
}

bool isList(GumboTag tag)
{
    return tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL || tag == GUMBO_TAG_MENU || tag == GUMBO_TAG_DIR
           || tag == GUMBO_TAG_DL;
}

// A whole number an attribute holds ("2", " 3px"); none when it holds none.
std::optional<int> wholeNumber(const QString& value)
{
    const QString trimmed = value.trimmed();
    qsizetype digits = 0;
    while (digits < trimmed.size() && digits < 9 && trimmed[digits].isDigit())
        ++digits;
    if (digits == 0)
        return std::nullopt;
    return trimmed.first(digits).toInt();
}

class Builder {
public:
    explicit Builder(std::size_t layoutRecords) : m_layoutRoom(layoutRecords) {}
    RichText build(const GumboNode* root);

private:
    enum class Role : quint8 { Other, Table, Row, Cell };
    struct Frame {
        const GumboNode* node;
        unsigned next = 0;
        TextStyle style;
        WhiteSpace whiteSpace = WhiteSpace::Collapse;
        bool block = false;
        bool inList = false;  // inside a list: its lists take no space
        double marginBottom = 0;
        Role role = Role::Other;
    };
    // A table being read and the cell being read in it, as indexes into the layout.
    struct OpenTable {
        std::size_t index;   // none when the layout had no room for it
        TableGrid grid;
        bool ruled = false;  // its border attribute rules every cell
        bool whole = true;   // every cell found room in the layout
    };
    static constexpr std::size_t none = std::size_t(-1);
    struct OpenCell {
        std::size_t table;
        std::size_t cell;
        qsizetype start = -1;  // where its text starts; -1 before any
    };

    void element(const GumboNode* node, const Frame& parent);
    void end(const Frame& frame);
    void styleFor(const GumboElement& element, Frame& frame) const;
    void boxFor(const GumboElement& element, Frame& frame, bool inList);
    void openTable(const GumboElement& element, const CssStyle::Box& box);
    void openCell(const GumboElement& element, const CssStyle::Box& box);
    void closeTable();
    void closeCell();
    void text(const char* utf8, const Frame& frame);
    void addContent(const QString& content, const TextStyle& style);
    void beginContent(const TextStyle& breakStyle);
    void addSpacing(double before);
    void lineBreak(const TextStyle& style);
    void blockBoundary(double margin);
    bool atCellStart() const { return !m_cells.empty() && m_cells.back().start < 0; }
    void image(const GumboElement& element);
    static bool isAfterCell(const GumboNode* node);
    static QString listMarker(const GumboNode* item);

    std::vector<Frame> m_stack;
    RichText m_out;
    TextLayout m_layout;
    std::vector<OpenTable> m_tables;  // innermost last
    std::vector<OpenCell> m_cells;    // innermost last
    std::size_t m_layoutRoom;
    bool m_pendingBreak = false;
    double m_pendingMargin = 0;  // the space the blocks around the pending break ask for
    bool m_pendingSpace = false;
    TextStyle m_spaceStyle;  // of the text the pending space stands in
    bool m_atLineStart = true;
    // A list item's marker, or the tab before a cell, ends the text so far: no
    // line break follows it.
    bool m_afterMarker = false;
};

RichText Builder::build(const GumboNode* root)
{
    m_stack.push_back(Frame{root, 0, TextStyle{}, WhiteSpace::Collapse, false});
    while (!m_stack.empty()) {
        Frame& frame = m_stack.back();
        const GumboVector* children = nullptr;
        if (frame.node->type == GUMBO_NODE_DOCUMENT)
            children = &frame.node->v.document.children;
        else if (frame.node->type == GUMBO_NODE_ELEMENT || frame.node->type == GUMBO_NODE_TEMPLATE)
            children = &frame.node->v.element.children;
        if (!children || frame.next >= children->length) {
            end(frame);
            m_stack.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children->data[frame.next++]);
        switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            text(child->v.text.text, frame);
            break;
        case GUMBO_NODE_ELEMENT:
            element(child, frame);  // may grow the stack: `frame` is not used after it
            break;
        default:
            break;  // comments, templates
        }
    }
    m_out.setLayout(std::move(m_layout));
    return std::move(m_out);
}

void Builder::end(const Frame& frame)
{
    if (frame.role == Role::Cell)
        closeCell();
    if (frame.role == Role::Table)
        closeTable();
    if (frame.block)
        blockBoundary(frame.marginBottom);
}

void Builder::element(const GumboNode* node, const Frame& parent)
{
    const GumboElement& e = node->v.element;
    if (isSkipped(e.tag) || e.tag_namespace != GUMBO_NAMESPACE_HTML || hasAttribute(e, "hidden"))
        return;
    if (attribute(e, "style").remove(u' ').contains(QLatin1String("display:none"), Qt::CaseInsensitive))
        return;
    if (e.tag == GUMBO_TAG_BR) {
        lineBreak(parent.style);
        return;
    }
    if (e.tag == GUMBO_TAG_IMG || e.tag == GUMBO_TAG_IMAGE) {
        image(e);
        return;
    }
    if (e.tag == GUMBO_TAG_HR) {
        blockBoundary(atCellStart() ? 0 : parent.style.pointSize / 2);
        return;
    }
    Frame frame{node, 0, parent.style, parent.whiteSpace, isBlock(e.tag), parent.inList || isList(e.tag)};
    styleFor(e, frame);
    boxFor(e, frame, parent.inList);
    if (e.tag == GUMBO_TAG_LI) {
        m_afterMarker = false;  // an empty item before this one still ends its line
        addContent(listMarker(node), frame.style);
        m_afterMarker = true;
    }
    if (e.tag == GUMBO_TAG_TD || e.tag == GUMBO_TAG_TH) {
        if (isAfterCell(node)) {
            m_pendingSpace = false;
            addContent(QStringLiteral("\t"), frame.style);
            // The cell's own blocks go on from the tab.
            m_afterMarker = true;
        }
        if (frame.role == Role::Cell)
            m_cells.push_back(OpenCell{m_tables.back().index, m_layout.tables[m_tables.back().index].cells.size() - 1});
    }
    m_stack.push_back(std::move(frame));
}

// The space around a block, and the parts tables are made of.
void Builder::boxFor(const GumboElement& e, Frame& frame, bool inList)
{
    const bool cell = (e.tag == GUMBO_TAG_TD || e.tag == GUMBO_TAG_TH) && !m_tables.empty();
    if (!frame.block && !cell)
        return;
    const double fontSize = frame.style.pointSize;
    const auto [top, bottom] = defaultMargins(e.tag, fontSize, inList);
    CssStyle::Box box;
    if (hasAttribute(e, "style"))
        box = CssStyle::box(attribute(e, "style"), fontSize);
    if (frame.block) {
        // Space at the start of a cell would stand between its rows: none.
        blockBoundary(atCellStart() ? 0 : box.marginTop.value_or(top));
        frame.marginBottom = box.marginBottom.value_or(bottom);
    }
    if (e.tag == GUMBO_TAG_TABLE) {
        openTable(e, box);
        frame.role = Role::Table;
    } else if (e.tag == GUMBO_TAG_TR && !m_tables.empty()) {
        m_tables.back().grid.startRow();
        frame.role = Role::Row;
    } else if (cell && m_tables.back().index != none) {
        if (m_layoutRoom == 0) {
            m_tables.back().whole = false;
            return;
        }
        openCell(e, box);
        frame.role = Role::Cell;
    }
}

void Builder::openTable(const GumboElement& e, const CssStyle::Box& box)
{
    if (m_layoutRoom == 0) {
        m_tables.push_back(OpenTable{none, TableGrid()});
        return;
    }
    --m_layoutRoom;
    TextTable table;
    if (hasAttribute(e, "border"))
        table.border = std::clamp(wholeNumber(attribute(e, "border")).value_or(1), 0, 100);
    if (const auto spacing = wholeNumber(attribute(e, "cellspacing")))
        table.cellSpacing = std::min(*spacing, 100);
    if (const auto padding = wholeNumber(attribute(e, "cellpadding")))
        table.cellPadding = std::min(*padding, 100);
    if (box.border) {
        table.border = std::max({box.border->top, box.border->right, box.border->bottom, box.border->left});
        table.borderColor = box.borderColor;
    }
    if (box.collapseBorders.value_or(false)) {
        table.collapseBorders = true;
        table.cellSpacing = 0;
    }
    m_tables.push_back(OpenTable{m_layout.tables.size(), TableGrid(), hasAttribute(e, "border") && table.border > 0});
    m_layout.tables.push_back(std::move(table));
}

void Builder::openCell(const GumboElement& e, const CssStyle::Box& box)
{
    --m_layoutRoom;
    OpenTable& open = m_tables.back();
    TableCell cell = open.grid.place(wholeNumber(attribute(e, "rowspan")).value_or(1),
                                     wholeNumber(attribute(e, "colspan")).value_or(1));
    if (open.ruled)
        cell.border = BoxEdges{1, 1, 1, 1};
    if (box.border) {
        cell.border = *box.border;
        cell.borderColor = box.borderColor;
    }
    cell.padding = box.padding;
    m_layout.tables[open.index].cells.push_back(cell);
}

void Builder::closeCell()
{
    const OpenCell open = m_cells.back();
    m_cells.pop_back();
    TableCell& cell = m_layout.tables[open.table].cells[open.cell];
    cell.start = open.start < 0 ? m_out.length() : open.start;
    cell.length = m_out.length() - cell.start;
    // The blocks inside a cell end with it: its row goes on.
    if (open.start >= 0) {
        m_pendingBreak = false;
        m_pendingMargin = 0;
    }
}

void Builder::closeTable()
{
    const OpenTable open = std::move(m_tables.back());
    m_tables.pop_back();
    if (open.index == none)
        return;
    TextTable& table = m_layout.tables[open.index];
    open.grid.finish(table);
    // A table without cells has no text to set out; one with cells left out
    // would leave their text out of its grid: it reads as text.
    if (table.cells.empty() || !open.whole)
        m_layout.tables.erase(m_layout.tables.begin() + qsizetype(open.index));
}

bool Builder::isAfterCell(const GumboNode* node)
{
    if (!node->parent || node->parent->type != GUMBO_NODE_ELEMENT)
        return false;
    const GumboVector& siblings = node->parent->v.element.children;
    for (unsigned i = node->index_within_parent; i-- > 0;) {
        const auto* sibling = static_cast<const GumboNode*>(siblings.data[i]);
        if (sibling->type == GUMBO_NODE_ELEMENT)
            return sibling->v.element.tag == GUMBO_TAG_TD || sibling->v.element.tag == GUMBO_TAG_TH;
    }
    return false;
}

// A list item's marker as text, the way lists read from RTF show theirs: a tab
// per level of nesting, the bullet or the item's number, a tab.
QString Builder::listMarker(const GumboNode* item)
{
    int depth = 0;
    const GumboNode* list = nullptr;
    for (const GumboNode* up = item->parent; up && up->type == GUMBO_NODE_ELEMENT; up = up->parent) {
        const GumboTag tag = up->v.element.tag;
        if (tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL || tag == GUMBO_TAG_MENU || tag == GUMBO_TAG_DIR) {
            ++depth;
            if (!list)
                list = up;
        }
    }
    QString marker = QString(std::max(depth, 1), u'\t');
    if (!list || list->v.element.tag != GUMBO_TAG_OL)
        return marker + QStringLiteral("•\t");
    bool ok = false;
    int number = attribute(list->v.element, "start").trimmed().toInt(&ok);
    if (!ok)
        number = 1;
    const GumboVector& siblings = item->parent->v.element.children;
    for (unsigned i = 0; i < item->index_within_parent && i < siblings.length; ++i) {
        const auto* sibling = static_cast<const GumboNode*>(siblings.data[i]);
        if (sibling->type == GUMBO_NODE_ELEMENT && sibling->v.element.tag == GUMBO_TAG_LI)
            ++number;
    }
    return marker + QString::number(number) + QStringLiteral(".\t");
}

void Builder::styleFor(const GumboElement& e, Frame& frame) const
{
    TextStyle& s = frame.style;
    static const double headingSizes[] = {24, 18, 14, 12, 10, 8};
    switch (e.tag) {
    case GUMBO_TAG_B: case GUMBO_TAG_STRONG: case GUMBO_TAG_TH: s.bold = true; break;
    case GUMBO_TAG_I: case GUMBO_TAG_EM: case GUMBO_TAG_CITE: case GUMBO_TAG_VAR: case GUMBO_TAG_DFN:
        s.italic = true;
        break;
    case GUMBO_TAG_U: case GUMBO_TAG_INS: s.underline = true; break;
    case GUMBO_TAG_S: case GUMBO_TAG_STRIKE: case GUMBO_TAG_DEL: s.strike = true; break;
    case GUMBO_TAG_SUP: s.baselineOffset = superscriptOffset(s.pointSize); break;
    case GUMBO_TAG_SUB: s.baselineOffset = subscriptOffset(s.pointSize); break;
    case GUMBO_TAG_SMALL: s.pointSize = std::max(1.0, s.pointSize / 1.2); break;
    case GUMBO_TAG_BIG: s.pointSize = std::min(1000.0, s.pointSize * 1.2); break;
    case GUMBO_TAG_MARK: s.background = Rgb{255, 255, 0}; break;
    case GUMBO_TAG_CODE: case GUMBO_TAG_TT: case GUMBO_TAG_KBD: case GUMBO_TAG_SAMP:
        s.family = QStringLiteral("Courier");
        break;
    case GUMBO_TAG_PRE: case GUMBO_TAG_LISTING: case GUMBO_TAG_XMP: case GUMBO_TAG_PLAINTEXT:
        s.family = QStringLiteral("Courier");
        frame.whiteSpace = WhiteSpace::Preserve;
        break;
    case GUMBO_TAG_TEXTAREA: frame.whiteSpace = WhiteSpace::Preserve; break;
    case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
        s.bold = true;
        s.pointSize = headingSizes[e.tag - GUMBO_TAG_H1];
        break;
    case GUMBO_TAG_A:
        if (const QString href = attribute(e, "href").trimmed(); !href.isEmpty())
            s.link = href;
        break;
    case GUMBO_TAG_FONT:
        if (const auto rgb = CssStyle::color(attribute(e, "color")))
            s.color = *rgb;
        if (hasAttribute(e, "face"))
            s.family = attribute(e, "face").section(u',', 0, 0).trimmed();
        if (const auto size = fontTagSize(attribute(e, "size")))
            s.pointSize = *size;
        break;
    default:
        break;
    }
    if (hasAttribute(e, "style"))
        CssStyle::apply(attribute(e, "style"), s, frame.whiteSpace);
}

void Builder::text(const char* utf8, const Frame& frame)
{
    const QString raw = utf8Text(utf8);
    if (frame.whiteSpace == WhiteSpace::Preserve) {
        // Gumbo has already made line breaks "\n"; a "\r" left came from "&#13;".
        if (!raw.isEmpty())
            addContent(raw, frame.style);
        return;
    }
    const bool keepLines = frame.whiteSpace == WhiteSpace::PreserveLines;
    QString word;
    for (const QChar c : raw) {
        if (keepLines && (c == u'\n' || c == u'\r')) {
            if (!word.isEmpty())
                addContent(std::exchange(word, QString()), frame.style);
            if (c == u'\n')
                lineBreak(frame.style);
        } else if (isHtmlSpace(c.unicode())) {
            if (!word.isEmpty())
                addContent(std::exchange(word, QString()), frame.style);
            if (!m_pendingSpace)
                m_spaceStyle = frame.style;
            m_pendingSpace = true;
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        addContent(word, frame.style);
}

// Adds content, after what stands before it.
void Builder::addContent(const QString& content, const TextStyle& style)
{
    beginContent(style);
    m_out.appendText(content, style);
    m_atLineStart = content.endsWith(u'\n');
}

// Puts down what stands before new content: the line break of a block that
// ended, with the space the blocks around it ask for, and the space that
// collapsed before it. The cells it is in start here, if they have not yet.
void Builder::beginContent(const TextStyle& breakStyle)
{
    // The item's text follows its marker directly, also from a block inside the item.
    if (m_pendingBreak && !m_afterMarker) {
        if (!m_atLineStart) {
            m_out.appendText(QStringLiteral("\n"), breakStyle);
            m_atLineStart = true;
        }
        addSpacing(m_pendingMargin);
    }
    m_pendingBreak = false;
    m_pendingMargin = 0;
    if (m_pendingSpace && !m_atLineStart && !m_afterMarker)
        m_out.appendText(QStringLiteral(" "), m_spaceStyle);
    m_pendingSpace = false;
    m_afterMarker = false;
    for (auto cell = m_cells.rbegin(); cell != m_cells.rend() && cell->start < 0; ++cell)
        cell->start = m_out.length();
}

// The space above the paragraph that starts here; none at the very start.
void Builder::addSpacing(double before)
{
    if (before <= 0 || m_out.isEmpty() || m_layoutRoom == 0)
        return;
    const qsizetype position = m_out.length();
    if (!m_layout.spacings.empty() && m_layout.spacings.back().position == position) {
        m_layout.spacings.back().before = std::max(m_layout.spacings.back().before, before);
        return;
    }
    --m_layoutRoom;
    m_layout.spacings.push_back(ParagraphSpacing{position, before});
}

void Builder::lineBreak(const TextStyle& style)
{
    m_pendingSpace = false;
    m_afterMarker = false;
    beginContent(style);
    m_out.appendText(QStringLiteral("\n"), style);
    m_atLineStart = true;
}

void Builder::blockBoundary(double margin)
{
    m_pendingBreak = true;
    m_pendingMargin = std::max(m_pendingMargin, margin);
    m_pendingSpace = false;
}

void Builder::image(const GumboElement& e)
{
    // Only pictures carried inside the document: nothing is fetched or opened.
    const auto data = dataUri(attribute(e, "src"));
    if (!data)
        return;
    const auto& [mime, bytes] = *data;
    std::optional<QString> type = ImageInfo::detectType(bytes);
    if (!type)
        type = TypeIdentifier::fromMimeType(QString::fromLatin1(mime));
    const std::optional<QString> extension = type ? TypeIdentifier::preferredExtension(*type) : std::nullopt;
    TextAttachment attachment;
    attachment.fileName = extension ? QStringLiteral("image.") + *extension : QStringLiteral("image");
    attachment.bytes = bytes;
    const auto width = CssStyle::length(attribute(e, "width"), 0);
    const auto height = CssStyle::length(attribute(e, "height"), 0);
    if (width && height && *width > 0 && *height > 0)
        attachment.bounds = QSizeF(std::min(*width, 1e6), std::min(*height, 1e6));
    beginContent(TextStyle{});
    m_out.appendAttachment(std::move(attachment));
    m_atLineStart = false;
}

}  // namespace

std::optional<RichText> read(QByteArrayView bytes, std::size_t layoutRecords)
{
    if (bytes.size() > maxInputBytes)
        return std::nullopt;
    try {
        const QByteArray utf8 = toUtf8(bytes);
        const std::size_t budget = std::min(maxMemoryBudget, baseMemoryBudget + 16 * std::size_t(utf8.size()));
        GumboArena arena(budget, baseTimeBudget + timeBudgetPerMiB * (utf8.size() >> 20));
        const GumboOutput* output = arena.parse(utf8);
        if (!output)
            return std::nullopt;
        return Builder(layoutRecords).build(output->document);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace tz::HtmlReader
