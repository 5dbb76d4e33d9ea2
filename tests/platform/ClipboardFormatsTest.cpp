/*
 * Tests the mapping between clipboard selection targets and pasteboard items in both directions.
 * Owner stands in for a selection owner: it lists target names and answers fetches, and it records
 * every fetch. That record lets the read tests check which targets were never asked for and that
 * none was asked for twice. Results are compared as strings built by the show helpers, so order
 * and byte differences show up in the failure message. The round-trip test feeds targetsFromItems
 * into an Owner and reads it back with itemsFromTargets.
 */
#include "platform/ClipboardFormats.h"
#include "platform/TypeIdentifier.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace tz {
namespace {

using Items = std::vector<PasteboardItem>;
using Targets = std::vector<ClipboardFormats::Target>;

// Builds one item from type and bytes pairs, keeping their order.
PasteboardItem item(std::initializer_list<std::pair<QString, QByteArray>> representations)
{
    return PasteboardItem{representations};
}

// Encodes text as UTF-16, little-endian unless told otherwise. A byte-order mark appears only when
// the text itself starts with U+FEFF, as in the big-endian case.
QByteArray utf16(QStringView text, QStringConverter::Encoding encoding = QStringConverter::Utf16LE)
{
    QStringEncoder encoder(encoding);
    return encoder(text);
}

// Readable form of bytes, so a mismatch shows where it is.
std::string show(const QByteArray& bytes)
{
    // Printable ASCII is kept as is. Every other byte, and the backslash itself, becomes \xNN, so
    // a literal backslash in the data cannot be mistaken for an escape. For example the bytes 0x00
    // 0xff show as "\x00\xff".
    std::string shown;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '\\')
            shown += c;
        else
            shown += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0')).toStdString();
    }
    return '"' + shown + '"';
}

// Each item is printed in braces, with its representations in stored order, so a reordering fails
// the comparison just like changed bytes.
std::string show(const Items& items)
{
    std::string shown;
    for (const PasteboardItem& item : items) {
        shown += "{";
        for (const auto& [type, bytes] : item.representations)
            shown += type.toStdString() + ": " + show(bytes) + "; ";
        shown += "} ";
    }
    return shown;
}

std::string show(const Targets& targets)
{
    std::string shown;
    for (const auto& [name, bytes] : targets)
        shown += name.toStdString() + ": " + show(bytes) + "; ";
    return shown;
}

// Stands in for the selection owner: offers targets in order, refuses those
// without bytes, and notes what it was asked for.
class Owner {
public:
    // Refused names are listed but have no bytes, so fetching one gives nothing.
    explicit Owner(Targets offers, std::vector<QString> refused = {}) : m_offers(std::move(offers)), m_refused(std::move(refused)) {}

    QStringList targets() const
    {
        QStringList names;
        for (const auto& [name, bytes] : m_offers)
            names.append(name);
        // Refused names always come after every offered name in the listing.
        names.append(QStringList(m_refused.begin(), m_refused.end()));
        return names;
    }

    ClipboardFormats::Fetch fetch()
    {
        // Records every request, refused ones included. With a name offered twice, the first
        // offer's bytes are returned. The lambda captures this, so the Owner must outlive the
        // Fetch.
        return [this](const QString& target) -> std::optional<QByteArray> {
            m_asked.append(target);
            for (const auto& [name, bytes] : m_offers)
                if (name == target)
                    return bytes;
            return std::nullopt;
        };
    }

    const QStringList& asked() const { return m_asked; }

private:
    Targets m_offers;
    std::vector<QString> m_refused;
    QStringList m_asked;
};

// One read case: what the owner offers and refuses, the items expected, and targets that must
// never be fetched.
struct ReadCase {
    const char* name;
    Targets offers;
    std::vector<QString> refused;  // offered, but the owner refuses to convert them
    Items expected;
    QStringList neverAsked;
};

TEST(ClipboardFormatsTest, ReadsTargetsIntoItems)
{
    const QString flatRtfd = Type::rtfd;
    // Text is read from the first target of its row that gives bytes, in the row's order rather
    // than the owner's. So text/plain;charset=utf-8 beats an earlier UTF8_STRING, and a refused
    // one falls through to the next. Files and URLs come from text/x-moz-url or text/uri-list.
    // Comment and blank lines are dropped, each file URI makes its own item, and the other types
    // join the first item. Descriptive targets, side-effect targets and Qt's extra image
    // conversions are never fetched.
    const std::vector<ReadCase> cases{
        {"text: the first target of the row; aliases and descriptions are not read",
         {{"TIMESTAMP", "t"}, {"TARGETS", "t"}, {"MULTIPLE", "m"}, {"SAVE_TARGETS", "s"}, {"UTF8_STRING", "b"},
          {"COMPOUND_TEXT", "x"}, {"TEXT", "x"}, {"STRING", "x"}, {"text/plain;charset=utf-8", "h\xc3\xa9"}, {"text/plain", "c"}},
         {},
         {item({{Type::string, "h\xc3\xa9"}})},
         {"TIMESTAMP", "TARGETS", "MULTIPLE", "SAVE_TARGETS", "UTF8_STRING", "COMPOUND_TEXT", "TEXT", "STRING", "text/plain"}},
        {"text: charset variants in any case",
         {{"text/plain; charset=UTF-8", "a"}, {"text/plain;charset=utf-16", "\xff\xfe" "a\0"}},
         {},
         {item({{Type::string, "a"}})},
         {"text/plain;charset=utf-16"}},
        {"text: a refused target falls through to the next of the row",
         {{"UTF8_STRING", "b"}},
         {"text/plain;charset=utf-8"},
         {item({{Type::string, "b"}})},
         {}},
        {"text: a legacy alias alone is kept under its name", {{"STRING", "x"}}, {}, {item({{"STRING", "x"}})}, {}},
        {"owner's order, other targets byte for byte, zero length is data",
         {{"text/html", "<b>x</b>"}, {flatRtfd, QByteArray("\0\xff\r\n", 4)}, {"UTF8_STRING", "x"}, {"application/x-empty", ""}},
         {},
         {item({{Type::html, "<b>x</b>"}, {flatRtfd, QByteArray("\0\xff\r\n", 4)}, {Type::string, "x"}, {"application/x-empty", ""}})},
         {}},
        {"rtf from its second target", {{"application/rtf", "{\\rtf1}"}}, {}, {item({{Type::rtf, "{\\rtf1}"}})}, {}},
        {"images: one identifier per target",
         {{"image/png", "p"}, {"image/bmp", "b"}, {"image/jpeg", "j"}, {"image/gif", "g"},
          {"image/webp", "w"}, {"image/tiff", "t"}, {"image/x-icon", "i"}},
         {},
         {item({{Type::png, "p"}, {Type::bmp, "b"}, {Type::jpeg, "j"}, {Type::gif, "g"}, {Type::webp, "w"}, {Type::tiff, "t"}, {"image/x-icon", "i"}})},
         {}},
        {"images from a Qt program: only the PNG of Qt's conversions; drawables are not content",
         {{"application/x-qt-image", "q"}, {"image/png", "p"}, {"image/bmp", "b"}, {"image/jpeg", "j"},
          {"image/x-icon", "i"}, {"PIXMAP", "x"}, {"BITMAP", "x"}},
         {},
         {item({{Type::png, "p"}})},
         {"application/x-qt-image", "image/bmp", "image/jpeg", "image/x-icon", "PIXMAP", "BITMAP"}},
        {"targets with side effects are never converted",
         {{"DELETE", ""}, {"INSERT_SELECTION", ""}, {"INSERT_PROPERTY", ""}, {"text/html", "h"}},
         {"application/x-refused"},
         {item({{Type::html, "h"}})},
         {"DELETE", "INSERT_SELECTION", "INSERT_PROPERTY"}},
        {"file URIs: one item each, the other types on the first",
         {{"text/uri-list", "# comment\r\nfile:///a%20b\r\n\r\nfile:///c\n"}, {"UTF8_STRING", "a b"}},
         {},
         {item({{Type::fileURL, "file:///a%20b"}, {Type::string, "a b"}}), item({{Type::fileURL, "file:///c"}})},
         {}},
        {"files: gnome-copied-files is the same list",
         {{"x-special/gnome-copied-files", "cut\nfile:///a"}, {"text/uri-list", "file:///a\r\n"}},
         {},
         {item({{Type::fileURL, "file:///a"}})},
         {"x-special/gnome-copied-files"}},
        {"files with a web URI", {{"text/uri-list", "FILE:///a\r\nhttps://e.org/\r\nfile:///b"}}, {},
         {item({{Type::fileURL, "FILE:///a"}, {Type::url, "https://e.org/"}}), item({{Type::fileURL, "file:///b"}})},
         {}},
        {"web URI alone", {{"text/uri-list", "https://e.org/x\r\n"}}, {}, {item({{Type::url, "https://e.org/x"}})}, {}},
        {"x-moz-url: the URL line of UTF-16, before uri-list",
         {{"text/uri-list", "https://b.org/\r\n"}, {"text/x-moz-url", utf16(u"https://a.org/\u00e9\ntitle")}},
         {},
         {item({{Type::url, "https://a.org/\xc3\xa9"}})},
         {}},
        {"x-moz-url big-endian with a byte-order mark",
         {{"text/x-moz-url", utf16(u"\ufeffhttps://a.org/\n", QStringConverter::Utf16BE)}},
         {},
         {item({{Type::url, "https://a.org/"}})},
         {}},
        {"gnome-copied-files without files stays by name", {{"x-special/gnome-copied-files", "copy\n"}}, {},
         {item({{"x-special/gnome-copied-files", "copy\n"}})}, {}},
        {"a target offered twice is read once", {{"text/html", "a"}, {"text/html", "b"}}, {}, {item({{Type::html, "a"}})}, {}},
        {"only descriptions: no items", {{"TARGETS", ""}, {"TIMESTAMP", ""}}, {"text/plain"}, {}, {}},
        {"html in the target's charset: kept as given and as UTF-8 HTML",
         {{"text/html; charset=UTF-16", utf16(u"<meta charset=\"shift_jis\">caf\u00e9")}},
         {},
         {item({{"text/html; charset=UTF-16", utf16(u"<meta charset=\"shift_jis\">caf\u00e9")},
                {Type::html, "<meta charset=\"shift_jis\">caf\xc3\xa9"}})},
         {}},
        {"html in a charset beside plain html: the plain one is the HTML",
         {{"text/html;charset=\"iso-8859-1\"", "caf\xe9"}, {"text/html", "h"}},
         {},
         {item({{"text/html;charset=\"iso-8859-1\"", "caf\xe9"}, {Type::html, "h"}})},
         {}},
        {"html in an unknown charset stays by name", {{"text/html;charset=x-none", "h"}}, {},
         {item({{"text/html;charset=x-none", "h"}})}, {}},
    };
    for (const ReadCase& c : cases) {
        Owner owner(c.offers, c.refused);
        // Reads once per case, with a fresh Owner, so the fetch log belongs to this case alone.
        const Items items = ClipboardFormats::itemsFromTargets(owner.targets(), owner.fetch());
        EXPECT_EQ(show(items), show(c.expected)) << c.name;
        for (const QString& target : c.neverAsked)
            EXPECT_FALSE(owner.asked().contains(target)) << c.name << ": asked for " << target.toStdString();
        QStringList asked = owner.asked();
        // removeDuplicates returns how many entries it dropped, so 0 means each target was fetched
        // at most once.
        EXPECT_EQ(asked.removeDuplicates(), 0) << c.name << ": a target was asked for twice";
    }
}

// One write case: the items given and the targets expected, in order.
struct WriteCase {
    const char* name;
    Items items;
    Targets expected;
};

TEST(ClipboardFormatsTest, WritesItemsAsTargets)
{
    // Text goes out under three targets, and rtf under two. Every item's files are joined into one
    // uri-list, with CRLF after each, and one gnome-copied-files list starting with "copy". Only
    // the first item gives its other types. An item's own entry under a name that a row writes is
    // replaced by the row's output.
    const std::vector<WriteCase> cases{
        {"text goes out under every target of its row",
         {item({{Type::string, "h\xc3\xa9"}})},
         {{"text/plain;charset=utf-8", "h\xc3\xa9"}, {"UTF8_STRING", "h\xc3\xa9"}, {"text/plain", "h\xc3\xa9"}}},
        {"rows and own names, in the item's order",
         {item({{Type::rtf, "r"}, {"com.example.private", QByteArray("\0p", 2)}, {Type::html, "h"}, {Type::png, "p"}})},
         {{"text/rtf", "r"}, {"application/rtf", "r"}, {"com.example.private", QByteArray("\0p", 2)}, {"text/html", "h"}, {"image/png", "p"}}},
        {"the files of every item in one uri-list",
         {item({{Type::fileURL, "file:///a"}, {Type::string, "t"}}), item({{Type::fileURL, "file:///b%7e"}})},
         {{"text/uri-list", "file:///a\r\nfile:///b%7e\r\n"}, {"x-special/gnome-copied-files", "copy\nfile:///a\nfile:///b%7e"},
          {"text/plain;charset=utf-8", "t"}, {"UTF8_STRING", "t"}, {"text/plain", "t"}}},
        {"later items give only their files",
         {item({{Type::string, "one"}}), item({{Type::string, "two"}, {Type::fileURL, "file:///b"}})},
         {{"text/plain;charset=utf-8", "one"}, {"UTF8_STRING", "one"}, {"text/plain", "one"},
          {"text/uri-list", "file:///b\r\n"}, {"x-special/gnome-copied-files", "copy\nfile:///b"}}},
        {"a web URL: uri-list and UTF-16 x-moz-url",
         {item({{Type::url, "https://e.org/"}})},
         {{"text/uri-list", "https://e.org/\r\n"}, {"text/x-moz-url", utf16(u"https://e.org/\n")}}},
        {"what a row writes wins over an identifier of the same name",
         {item({{"x-special/gnome-copied-files", "cut\nfile:///a"}, {Type::fileURL, "file:///a"}, {"text/html", "raw"}, {Type::html, "<p>"}})},
         {{"text/uri-list", "file:///a\r\n"}, {"x-special/gnome-copied-files", "copy\nfile:///a"}, {"text/html", "<p>"}}},
        {"no items, no targets", {}, {}},
    };
    // No items give no targets at all.
    for (const WriteCase& c : cases)
        EXPECT_EQ(show(ClipboardFormats::targetsFromItems(c.items)), show(c.expected)) << c.name;
}

TEST(ClipboardFormatsTest, ItemsSurviveTheWayOutAndBack)
{
    // Each set of items must come back unchanged after being written as targets and read again,
    // including private types and zero-length data.
    const std::vector<std::pair<const char*, Items>> cases{
        {"text, html and private bytes",
         {item({{Type::string, "x"}, {Type::html, "<i>x</i>"}, {Type::rtfd, QByteArray("\0\x01\xff", 3)}, {"org.example.clip", ""}})}},
        {"files with text", {item({{Type::fileURL, "file:///a%20b"}, {Type::string, "a b"}}), item({{Type::fileURL, "file:///c"}})}},
        {"a web URL", {item({{Type::url, "https://e.org/\xc3\xa9"}})}},
        {"images and rtf", {item({{Type::png, "p"}, {Type::jpeg, "j"}, {Type::rtf, "{\\rtf1}"}})}},
    };
    for (const auto& [name, items] : cases) {
        // Owner offers exactly the written targets, in their order, and refuses none.
        Owner owner(ClipboardFormats::targetsFromItems(items));
        EXPECT_EQ(show(ClipboardFormats::itemsFromTargets(owner.targets(), owner.fetch())), show(items)) << name;
    }
}

// isSecret is given only the target names, so the hint's bytes are never read. The expectations
// show that a listed hint marks the clipboard secret whatever its value, even when refused, and
// that its name is matched regardless of case.
TEST(ClipboardFormatsTest, PasswordHintMarksSecretsWhateverItsValue)
{
    const QString hint = QStringLiteral("x-kde-passwordManagerHint");
    struct Case {
        const char* name;
        Targets offers;
        std::vector<QString> refused;
        bool secret;
    };
    const std::vector<Case> cases{
        {"secret", {{"UTF8_STRING", "hunter2"}, {hint, "secret"}}, {}, true},
        {"another hint value", {{"UTF8_STRING", "x"}, {hint, "public"}}, {}, true},
        {"no hint", {{"UTF8_STRING", "x"}}, {}, false},
        {"secret with a line feed", {{"UTF8_STRING", "hunter2"}, {hint, " secret\n"}}, {}, true},
        {"hint listed but refused", {{"UTF8_STRING", "x"}}, {hint}, true},
        {"a longer value", {{"UTF8_STRING", "x"}, {hint, "secrets"}}, {}, true},
        {"capitalised", {{"UTF8_STRING", "hunter2"}, {hint, "Secret"}}, {}, true},
        {"empty", {{"UTF8_STRING", "hunter2"}, {hint, ""}}, {}, true},
        {"secret and a NUL", {{"UTF8_STRING", "hunter2"}, {hint, QByteArray("secret\0", 7)}}, {}, true},
        {"UTF-16 secret", {{"UTF8_STRING", "hunter2"}, {hint, QByteArray("s\0e\0c\0r\0e\0t\0", 12)}}, {}, true},
        {"the hint's name in capitals", {{"UTF8_STRING", "hunter2"}, {hint.toUpper(), "secret"}}, {}, true},
    };
    for (const Case& c : cases) {
        Owner owner(c.offers, c.refused);
        EXPECT_EQ(ClipboardFormats::isSecret(owner.targets()), c.secret) << c.name;
    }
}

}  // namespace
}  // namespace tz
