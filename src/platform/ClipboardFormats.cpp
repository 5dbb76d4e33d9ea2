#include "ClipboardFormats.h"

#include "TypeIdentifier.h"

#include <QSet>
#include <QStringDecoder>

namespace tz::ClipboardFormats {
namespace {

const QString uriList = QStringLiteral("text/uri-list");
const QString mozUrl = QStringLiteral("text/x-moz-url");
const QString gnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
const QString passwordHint = QStringLiteral("x-kde-passwordManagerHint");

struct Row {
    QString identifier;
    QStringList targets;  // read: the first offered that yields data; write: all
};

// The first-class types. Plain text/plain counts as UTF-8 here, as X11 programs
// use it, so this is not TypeIdentifier's MIME table; types missing here (PDF,
// SVG, icons…) travel under their own names.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table{
        {Type::string, {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain")}},
        {Type::html, {QStringLiteral("text/html")}},
        {Type::rtf, {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}},
        {Type::png, {QStringLiteral("image/png")}},
        {Type::jpeg, {QStringLiteral("image/jpeg")}},
        {Type::tiff, {QStringLiteral("image/tiff")}},
        {Type::gif, {QStringLiteral("image/gif")}},
        {Type::webp, {QStringLiteral("image/webp")}},
        {Type::bmp, {QStringLiteral("image/bmp")}},
    };
    return table;
}

// MIME names compare without case and spaces ("text/plain; charset=UTF-8").
QString normalized(const QString& target) { return target.toLower().remove(QLatin1Char(' ')); }

const Row* rowOfTarget(const QString& key)
{
    for (const Row& row : rows())
        for (const QString& target : row.targets)
            if (normalized(target) == key)
                return &row;
    return nullptr;
}

const Row* rowOfIdentifier(const QString& identifier)
{
    for (const Row& row : rows())
        if (row.identifier == identifier)
            return &row;
    return nullptr;
}

// Targets that describe the selection, or whose conversion has side effects
// (ICCCM's DELETE, INSERT_SELECTION, INSERT_PROPERTY): never asked for.
bool isNonContent(const QString& key)
{
    static const QSet<QString> names{
        QStringLiteral("targets"), QStringLiteral("multiple"), QStringLiteral("timestamp"),
        QStringLiteral("save_targets"), QStringLiteral("application/x-qt-image"), QStringLiteral("delete"),
        QStringLiteral("insert_selection"), QStringLiteral("insert_property"),
        // X drawables: ids that mean nothing once the owner is gone.
        QStringLiteral("bitmap"), QStringLiteral("pixmap"),
    };
    return names.contains(key);
}

// The legacy encodings of the same text.
bool isTextAlias(const QString& key)
{
    return key == QLatin1String("string") || key == QLatin1String("text") || key == QLatin1String("compound_text")
        || key.startsWith(QLatin1String("text/plain;"));
}

const QString htmlTarget = QStringLiteral("text/html");

// The charset of a normalized "text/html;charset=…" target; none for other targets.
std::optional<QByteArray> htmlCharset(const QString& key)
{
    static const QString prefix = QStringLiteral("text/html;");
    if (!key.startsWith(prefix))
        return std::nullopt;
    for (const QStringView parameter : QStringView(key).sliced(prefix.size()).split(QLatin1Char(';'))) {
        if (parameter.startsWith(QLatin1String("charset="))) {
            QStringView value = parameter.sliced(8);
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.sliced(1, value.size() - 2);
            if (!value.isEmpty())
                return value.toLatin1();
        }
    }
    return std::nullopt;
}

bool isUriTarget(const QString& key) { return key == uriList || key == mozUrl || key == gnomeCopiedFiles; }

bool isFileUri(const QByteArray& uri) { return uri.toLower().startsWith("file:"); }

// RFC 2483: one URI a line, CRLF or LF, '#' starts a comment.
QList<QByteArray> parseUriList(const QByteArray& bytes)
{
    QList<QByteArray> uris;
    for (const QByteArray& line : bytes.split('\n')) {
        const QByteArray uri = line.trimmed();
        if (!uri.isEmpty() && !uri.startsWith('#'))
            uris.append(uri);
    }
    return uris;
}

// text/x-moz-url is UTF-16 "url\ntitle"; the URL line as UTF-8.
std::optional<QByteArray> mozUrlLine(const QByteArray& bytes)
{
    const bool bigEndian = bytes.startsWith("\xfe\xff");
    QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                           QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    const QString url = text.section(QLatin1Char('\n'), 0, 0).remove(QChar(u'\0')).trimmed();
    if (url.isEmpty())
        return std::nullopt;
    return url.toUtf8();
}

QByteArray utf16(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    return encoder(text);
}

// Reads the offered targets into items, in the owner's order of targets.
class ItemReader {
public:
    ItemReader(const QStringList& targets, const Fetch& fetch) : m_targets(targets), m_fetch(fetch)
    {
        for (const QString& target : targets) {
            if (rowOfTarget(normalized(target)) == rowOfIdentifier(Type::string))
                m_hasText = true;
            if (normalized(target) == QLatin1String("application/x-qt-image"))
                m_qtImage = true;
        }
    }

    std::vector<PasteboardItem> read()
    {
        for (const QString& target : m_targets) {
            const QString key = normalized(target);
            if (m_done.contains(key) || isNonContent(key) || isQtImageConversion(key))
                continue;
            if (const Row* row = rowOfTarget(key))
                readRow(*row);
            else if (const std::optional<QByteArray> charset = htmlCharset(key); charset && !offered(htmlTarget))
                readHtmlWithCharset(target, *charset);
            else if (isUriTarget(key))
                readUris();
            else if (!(m_hasText && isTextAlias(key)))
                readOwn(target);
        }
        return items();
    }

private:
    // A Qt program offers its image in every format Qt can write, each encoded
    // on request from the same pixels: PNG keeps the image whole.
    bool isQtImageConversion(const QString& key) const
    {
        return m_qtImage && key.startsWith(QLatin1String("image/")) && key != QLatin1String("image/png");
    }

    std::optional<QString> offered(const QString& key) const
    {
        for (const QString& target : m_targets)
            if (normalized(target) == key)
                return target;
        return std::nullopt;
    }

    std::optional<QByteArray> fetchOffered(const QString& key)
    {
        m_done.insert(key);
        const std::optional<QString> target = offered(key);
        return target ? m_fetch(*target) : std::nullopt;
    }

    void readRow(const Row& row)
    {
        bool found = false;
        for (const QString& target : row.targets) {
            const QString key = normalized(target);
            if (found || !offered(key)) {
                m_done.insert(key);
                continue;
            }
            if (const std::optional<QByteArray> bytes = fetchOffered(key)) {
                m_first.representations.emplace_back(row.identifier, *bytes);
                found = true;
            }
        }
    }

    // text/uri-list gives the files (and a web URL), text/x-moz-url the URL;
    // x-special/gnome-copied-files repeats the files.
    void readUris()
    {
        QList<QByteArray> others;
        if (const std::optional<QByteArray> list = fetchOffered(uriList))
            for (const QByteArray& uri : parseUriList(*list))
                (isFileUri(uri) ? m_fileUrls : others).append(uri);
        std::optional<QByteArray> url;
        if (const std::optional<QByteArray> moz = fetchOffered(mozUrl))
            url = mozUrlLine(*moz);
        if (!url && !others.isEmpty())
            url = others.first();
        if (!m_fileUrls.isEmpty())
            m_first.representations.emplace_back(Type::fileURL, m_fileUrls.first());
        if (url)
            m_first.representations.emplace_back(Type::url, *url);
        if (m_fileUrls.isEmpty() && offered(gnomeCopiedFiles))
            readOwn(*offered(gnomeCopiedFiles));
        m_done.insert(gnomeCopiedFiles);
    }

    // "text/html;charset=…" without a plain text/html: the bytes as they came, and
    // as HTML in UTF-8, so that no <meta> of the document can contradict the charset.
    void readHtmlWithCharset(const QString& target, const QByteArray& charset)
    {
        m_done.insert(normalized(target));
        const std::optional<QByteArray> bytes = m_fetch(target);
        if (!bytes)
            return;
        m_first.representations.emplace_back(target, *bytes);
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid() && !m_hasHtml) {
            const QString text = decoder.decode(*bytes);
            if (!decoder.hasError()) {
                m_first.representations.emplace_back(Type::html, text.toUtf8());
                m_hasHtml = true;
            }
        }
    }

    void readOwn(const QString& target)
    {
        m_done.insert(normalized(target));
        if (const std::optional<QByteArray> bytes = m_fetch(target))
            m_first.representations.emplace_back(target, *bytes);
    }

    std::vector<PasteboardItem> items()
    {
        std::vector<PasteboardItem> all;
        if (!m_first.representations.empty())
            all.push_back(std::move(m_first));
        for (qsizetype i = 1; i < m_fileUrls.size(); ++i)
            all.push_back(PasteboardItem{{{Type::fileURL, m_fileUrls[i]}}});
        return all;
    }

    const QStringList& m_targets;
    const Fetch& m_fetch;
    bool m_hasText = false;
    bool m_qtImage = false;
    bool m_hasHtml = false;
    QSet<QString> m_done;  // normalized names already read or passed over
    PasteboardItem m_first;
    QList<QByteArray> m_fileUrls;
};

// Collects targets once each, in order.
class TargetList {
public:
    void add(const QString& name, const QByteArray& bytes)
    {
        if (m_names.contains(name))
            return;
        m_names.insert(name);
        m_targets.emplace_back(name, bytes);
    }
    std::vector<Target> take() { return std::move(m_targets); }

private:
    QSet<QString> m_names;
    std::vector<Target> m_targets;
};

struct Uris {
    QList<QByteArray> fileUrls;  // of every item
    std::optional<QByteArray> url;
    bool isEmpty() const { return fileUrls.isEmpty() && !url; }
};

void addUriTargets(TargetList& list, const Uris& uris)
{
    QByteArray lines;
    for (const QByteArray& uri : uris.fileUrls)
        lines += uri + "\r\n";
    if (uris.url && !uris.fileUrls.contains(*uris.url))
        lines += *uris.url + "\r\n";
    list.add(uriList, lines);
    if (uris.url)
        list.add(mozUrl, utf16(QString::fromUtf8(*uris.url) + QLatin1Char('\n')));
    if (!uris.fileUrls.isEmpty())
        list.add(gnomeCopiedFiles, "copy\n" + uris.fileUrls.join('\n'));
}

// The target names that the first-class types of `item` and the URIs produce:
// they win over an identifier of the same name.
QSet<QString> reservedNames(const PasteboardItem& item, const Uris& uris)
{
    QSet<QString> names;
    for (const auto& [type, bytes] : item.representations)
        if (const Row* row = rowOfIdentifier(type))
            for (const QString& target : row->targets)
                names.insert(target);
    if (!uris.isEmpty())
        names.unite({uriList, mozUrl, gnomeCopiedFiles});
    return names;
}

}  // namespace

std::vector<PasteboardItem> itemsFromTargets(const QStringList& targets, const Fetch& fetch)
{
    return ItemReader(targets, fetch).read();
}

std::vector<Target> targetsFromItems(const std::vector<PasteboardItem>& items)
{
    if (items.empty())
        return {};
    // An X11 selection holds one item: the first item's types stand for all, and
    // the files of every item join its uri-list so that a copy of several files
    // pastes them all. Other types of later items do not reach other programs.
    const PasteboardItem& first = items.front();
    Uris uris{{}, first.data(Type::url)};
    for (const PasteboardItem& item : items)
        if (const std::optional<QByteArray> url = item.data(Type::fileURL))
            uris.fileUrls.append(*url);
    const QSet<QString> reserved = reservedNames(first, uris);
    TargetList list;
    for (const auto& [type, bytes] : first.representations) {
        if (const Row* row = rowOfIdentifier(type)) {
            for (const QString& target : row->targets)
                list.add(target, bytes);
        } else if (type == Type::fileURL || type == Type::url) {
            addUriTargets(list, uris);
        } else if (!reserved.contains(type)) {
            list.add(type, bytes);
        }
    }
    if (!uris.fileUrls.isEmpty())
        addUriTargets(list, uris);  // files of later items only; no-op when already added
    return list.take();
}

bool isSecret(const QStringList& targets)
{
    // Fails closed: owners spell the value in many ways ("Secret", UTF-16, a NUL
    // after it, nothing at all), and a password stored by mistake cannot be taken back.
    return targets.contains(passwordHint, Qt::CaseInsensitive);
}

}  // namespace tz::ClipboardFormats
