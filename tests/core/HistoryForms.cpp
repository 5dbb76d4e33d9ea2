#include "HistoryForms.h"

#include "TestClips.h"

#include "core/ClipCoding.h"
#include "platform/TypeIdentifier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace tz::HistoryForms {
namespace {

// `json` laid out again outside its strings: `colon` after each colon; with a
// `newline`, each member and element of a non-empty array or object on a line of
// its own, indented two spaces a level (as json.dumps(indent=2) writes it), else
// `comma` after each comma.
QByteArray laidOut(const QByteArray& json, const char* comma, const char* colon, const char* newline = nullptr)
{
    QByteArray out;
    int depth = 0;
    bool inString = false, escaped = false;
    const auto line = [&] { out.append(newline).append(QByteArray(2 * depth, ' ')); };
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            out.append(c);
            inString = escaped || c != '"';
            escaped = !escaped && c == '\\';
            continue;
        }
        const bool opens = c == '[' || c == '{';
        if (opens && newline && i + 1 < json.size() && (json[i + 1] == ']' || json[i + 1] == '}')) {
            out.append(c).append(json[++i]);  // an empty container stays on its line
            continue;
        }
        if (newline && (c == ']' || c == '}')) {
            --depth;
            line();
        }
        out.append(c);
        inString = c == '"';
        if (c == ':')
            out.append(colon);
        if (c == ',')
            newline ? line() : void(out.append(comma));
        if (newline && opens) {
            ++depth;
            line();
        }
    }
    return out;
}

QByteArray compact(const std::vector<Clip>& clips) { return ClipCoding::encodeClips(clips); }
QByteArray finalNewline(const std::vector<Clip>& clips) { return compact(clips) + '\n'; }
QByteArray spaced(const std::vector<Clip>& clips) { return laidOut(compact(clips), " ", " "); }
QByteArray indented(const std::vector<Clip>& clips) { return laidOut(compact(clips), "", " ", "\n"); }
QByteArray crlf(const std::vector<Clip>& clips) { return laidOut(compact(clips), "", " ", "\r\n"); }

// Qt writes the members of an object sorted by name.
QByteArray otherOrder(const std::vector<Clip>& clips)
{
    return QJsonDocument(QJsonDocument::fromJson(compact(clips)).array()).toJson(QJsonDocument::Compact);
}

// The extra member holds what a record starts with, as a trap for readers that
// look for records by their first bytes.
QByteArray extraMember(const std::vector<Clip>& clips)
{
    // Records start after a bracket or a comma; a representation map after a colon.
    return QString::fromUtf8(compact(clips))
        .replace(QRegularExpression(QStringLiteral(R"(([\[,])\{"id":)")),
                 QStringLiteral(R"(\1{"pinned":[{"id":"x"},true],"id":)"))
        .toUtf8();
}

QByteArray pointZeroDates(const std::vector<Clip>& clips)
{
    return QString::fromUtf8(compact(clips))
        .replace(QRegularExpression(QStringLiteral(R"("date":(-?\d+),)")), QStringLiteral(R"("date":\1.0,)"))
        .toUtf8();
}

}  // namespace

const std::vector<Form>& all()
{
    static const std::vector<Form> forms = {
        {"compact", compact},
        {"compact with a final newline", finalNewline},
        {"spaced", spaced},
        {"indented", indented},
        {"CRLF line ends", crlf},
        {"members in another order", otherOrder},
        {"an extra member", extraMember},
        {"dates written as .0", pointZeroDates},
    };
    return forms;
}

std::vector<Clip> largeHistory()
{
    const QString words = QStringLiteral("words to fill the history with, ,{\"id\":\" and more ").repeated(8);
    std::vector<Clip> clips;
    for (int i = 0; i < 6000; ++i)
        clips.push_back(TestClips::textClip(QStringLiteral("%1 %2").arg(i).arg(words), i));
    clips[100].payloads = {TestClips::payload({{QStringLiteral("id"), "id"}, {Type::string, "a"}})};
    clips[5000].id = clips[10].id;
    clips[5999].id = clips[3000].id;
    clips[3001].id = clips[3000].id;
    return clips;
}

std::vector<Clip> firstOfEachId(const std::vector<Clip>& clips)
{
    std::vector<Clip> kept;
    QSet<QUuid> ids;
    for (const Clip& clip : clips)
        if (!ids.contains(clip.id)) {
            ids.insert(clip.id);
            kept.push_back(clip);
        }
    return kept;
}

}  // namespace tz::HistoryForms
