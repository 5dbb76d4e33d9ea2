/*
 * Word tables and string helpers that the RTF reader uses to classify control words and clean up
 * what it reads. isSkippedDestination and specialCharacter are exact, case-sensitive linear
 * searches over fixed static tables. hyperlinkTarget pulls a target out of a field instruction,
 * normalisedFamily blanks system UI font placeholder names, and repairSurrogates replaces unpaired
 * UTF-16 halves in place.
 */
#include "RtfVocabulary.h"

#include <algorithm>
#include <iterator>

namespace tz::RtfVocabulary {

bool isSkippedDestination(QByteArrayView word)
{
    // These are destinations whose whole group is discarded; "pict" is listed so that a picture
    // outside visible text is skipped.
    static const QByteArrayView words[] = {
        "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
        "footerf", "footnote", "annotation", "atnid", "atnauthor", "xe", "tc", "tcn", "txe", "rxe",
        "nonshppict", "objdata", "objclass", "objname", "themedata", "colorschememapping", "datastore",
        "latentstyles", "filetbl", "revtbl", "rsidtbl", "listtable", "listoverridetable", "pgdsctbl",
        "generator", "template", "bkmkstart", "bkmkend", "xmlnstbl", "mmathPr", "pn", "pntxta", "pntxtb",
        "fchars", "lchars", "comment", "doccomm", "keywords", "subject", "author", "operator", "title",
        "company", "sp", "sn", "sv", "expandedcolortbl", "panose", "falt", "fname", "pict"};
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

std::optional<char16_t> specialCharacter(QByteArrayView word)
{
    static const struct {
        QByteArrayView word;
        char16_t character;
    } characters[] = {
        {"par", u'\n'},         {"sect", u'\n'},        {"page", u'\n'},         {"row", u'\n'},
        {"nestrow", u'\n'},     {"line", u'\u2028'},    {"tab", u'\t'},          {"cell", u'\t'},
        {"nestcell", u'\t'},    {"emdash", u'\u2014'},  {"endash", u'\u2013'},   {"bullet", u'\u2022'},
        {"lquote", u'\u2018'},  {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'},
        {"emspace", u'\u2003'}, {"enspace", u'\u2002'}, {"qmspace", u'\u2005'},  {"zwj", u'\u200D'},
        {"zwnj", u'\u200C'},    {"ltrmark", u'\u200E'}, {"rtlmark", u'\u200F'},
    };
    // A word not in the table gives nullopt, and the reader then ignores it.
    for (const auto& entry : characters)
        if (entry.word == word)
            return entry.character;
    return std::nullopt;
}

QString hyperlinkTarget(const QString& instruction)
{
    const QString code = instruction.trimmed();
    if (!code.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    // Skips the nine letters of HYPERLINK. 'HYPERLINK "page.html" \l x' gives page.html, an
    // unclosed quote takes the rest, and an unquoted target runs to the first space or to the end
    // when there is none.
    const QString rest = code.mid(9).trimmed();
    const qsizetype open = rest.indexOf(u'"');
    if (open >= 0) {
        const qsizetype close = rest.indexOf(u'"', open + 1);
        return rest.mid(open + 1, close < 0 ? -1 : close - open - 1);
    }
    return rest.left(rest.indexOf(u' '));
}

QString normalisedFamily(const QString& name)
{
    const QString family = name.trimmed();
    // System UI font names come back empty instead of as a family name.
    if (family.startsWith(QLatin1String(".AppleSystemUIFont")) || family.startsWith(QLatin1String(".SFNS"))
        || family.startsWith(QLatin1String(".SF NS")))
        return {};
    return family;
}

void repairSurrogates(QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid high-low pair is stepped over as one; any other surrogate, such as a high half
        // at the very end of the text, becomes U+FFFD.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            text[i] = QChar(QChar::ReplacementCharacter);
    }
}

}  // namespace tz::RtfVocabulary
