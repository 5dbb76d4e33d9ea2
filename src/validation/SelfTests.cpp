/*
 * Runs the self-test catalogue: one Catalogue builds every fixture, then each check function reads
 * it and changes its shared stores and selection in a fixed order, so later checks start from the
 * state earlier ones left. For example, reorder leaves textA, textB and image in the store, and
 * purgeAndRetention then purges textB from that list. run resets the check count, runs the checks,
 * passes exportChecks a bundle that includes a callback for the recopy check, and prints how many
 * checks passed.
 */
#include "SelfTests.h"

#include "SelfTestFixtures.h"
#include "SelfTestsExport.h"
#include "ValidationLine.h"
#include "core/ClipCoding.h"
#include "core/Composer.h"
#include "richtext/RichTextFormat.h"
#include "core/Store.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/TypeIdentifier.h"
#include "shell/LoadedQuickLook.h"

#include <QImage>
#include <QLocale>

namespace tz::SelfTests {
namespace {

using namespace SelfTestFixtures;

// A failed composition ends with the composer's own error text; otherwise the payloads are moved
// out of the outcome.
std::vector<Payload> composeOrFail(const std::vector<Clip>& clips, const QString& separator)
{
    Composer::Outcome outcome = Composer::compose(clips, separator);
    if (!outcome)
        ValidationLine::fail(QStringLiteral("composition failed: ") + Composer::text(outcome.error()));
    return std::move(*outcome);
}

// "Bold" in the bold 13-point system font, as an RTF document.
QByteArray boldRtf()
{
    TextStyle style;
    style.pointSize = 13;
    style.bold = true;
    // writeRtf giving no bytes fails the run rather than leaving an empty fixture.
    const std::optional<QByteArray> rtf = RichTextFormat::writeRtf(RichText::plain(QStringLiteral("Bold"), style));
    if (!rtf)
        ValidationLine::fail(QStringLiteral("the bold fixture could not be written as RTF"));
    return *rtf;
}

// A composition as an older version left it: no private type, a PNG beside the RTFD.
Payload legacyPayload(const Clip& composed, const QImage& red)
{
    // Copies the composed clip's first payload, drops CompositionType and adds the red image as
    // PNG, so the payload looks like a composition without its private type.
    Payload::Representations representations = composed.payloads.front().representations();
    representations.remove(CompositionType);
    representations.insert(Type::png, encode(red, "png"));
    return Payload(representations);
}

std::optional<RichText> readRtfd(const Payload& payload)
{
    const std::optional<QByteArray> bytes = payload.data(Type::rtfd);
    // A missing RTFD representation and an unreadable one both give nullopt.
    return bytes ? RichTextFormat::read(RichTextFormat::Kind::FlatRtfd, *bytes) : std::nullopt;
}

int imageParts(const Clip& clip)
{
    // Counts the display payloads that carry image data; the composed fixture, built with two
    // image parts, gives 2.
    const std::vector<Payload> parts = clip.displayPayloads();
    return int(std::count_if(parts.begin(), parts.end(), [](const Payload& p) { return p.imageData().has_value(); }));
}

// Newlines become a backslash followed by n inside the quotes, so a label built from a separator
// of two newlines still stays on one line.
QString quoted(QString separator) { return QLatin1Char('"') + separator.replace(QLatin1Char('\n'), QStringLiteral("\\n")) + QLatin1Char('"'); }

// The catalogue's fixtures, made in a fixed order: retention compares dates.
struct Catalogue {
    // Five ids that stackSelection uses as the travel order for its range selections.
    std::vector<QUuid> u{QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(),
                         QUuid::createUuid()};
    OrderedSelection selection;
    Clip textA = clip({{Type::string, "## Literal markdown"}}, QStringLiteral("Test"));
    Clip textB = clip({{Type::string, "B"}}, QStringLiteral("Test"));
    QImage red = redImage();
    Clip image = clip({{Type::tiff, encode(red, "tiff")}}, QStringLiteral("Test"));
    Clip file = clip({{Type::fileURL, "file:///tmp/example"}}, QStringLiteral("Test"));
    // The main test store sits on the general pasteboard; the checks that write pass c.pasteboard
    // to it explicitly.
    Store store{Store::Mode::Transient, Pasteboard::general(), Defaults::standard()};
    // A uniquely named pasteboard that the writing checks use in place of the desktop clipboard.
    std::shared_ptr<Pasteboard> pasteboard = Pasteboard::withName(
        QStringLiteral("Tezmorin.SelfTest.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    Clip bold = clip({{Type::rtf, boldRtf()}}, QStringLiteral("Test"));
    Clip urlClip = clip({{Type::string, fixtureURL.toUtf8()},
                         {Type::url, fixtureURL.toUtf8()},
                         {privateDomain + QStringLiteral(".metadata"), QByteArray(1, '\x01')}},
                        QStringLiteral("Fixture"));
    Clip webURL = clip({{Type::url, fixtureURL.toUtf8()}}, QStringLiteral("Fixture"));
    Clip object = clip({{privateDomain + QStringLiteral(".object"), QByteArray(1, '\x01')}}, QStringLiteral("Fixture"));
    // Joins urlClip, image, textB and image again with newlines, so the result holds two images;
    // it relies on urlClip, image and textB being declared above it, since members initialise in
    // declaration order.
    Clip composed = Clip::make(composeOrFail({urlClip, image, textB, image}, QStringLiteral("\n")), QStringLiteral("Fixture"));
    // legacy depends on composed and red, recombined depends on legacy, and decoded is composed
    // after an encode and decode round trip.
    Clip legacy = Clip::make({legacyPayload(composed, red)}, QStringLiteral("Fixture"));
    Clip recombined = Clip::make(composeOrFail({legacy, textB}, QStringLiteral(" ")), QStringLiteral("Fixture"));
    std::optional<Clip> decoded = ClipCoding::decodeClip(ClipCoding::encodeClip(composed));
    // A store of its own over the isolated pasteboard, used only by recopyComposition.
    Store recopyStore{Store::Mode::Transient, pasteboard, Defaults::standard()};
};

// The second argument to toggle extends a range from the anchor in the order of the list passed.
// From u[4], a shift-toggle of u[2] gives u4, u3, u2, and the reverse gives u2, u3, u4. A plain
// toggle of u[1] then appends it, and a plain toggle of u[3] removes only that id, leaving u2, u4,
// u1.
void stackSelection(Catalogue& c)
{
    const std::vector<QUuid>& u = c.u;
    OrderedSelection& s = c.selection;
    const auto all = [](const QUuid&) { return true; };
    const auto is = [&](std::vector<QUuid> expected) { return s.ids == expected; };

    s.toggle(u[4], false, u, all);
    s.toggle(u[2], true, u, all);
    ValidationLine::check(is({u[4], u[3], u[2]}), QStringLiteral("ABC → Shift-GHI"));
    s = {};
    s.toggle(u[2], false, u, all);
    s.toggle(u[4], true, u, all);
    ValidationLine::check(is({u[2], u[3], u[4]}), QStringLiteral("GHI → Shift-ABC"));
    s.toggle(u[1], false, u, all);
    ValidationLine::check(!s.ids.empty() && s.ids.back() == u[1], QStringLiteral("ordinary check appends"));
    s.toggle(u[3], false, u, all);
    ValidationLine::check(is({u[2], u[4], u[1]}), QStringLiteral("uncheck removes only item"));
    s = {};
    ValidationLine::check(!s.anchor, QStringLiteral("clear resets anchor"));
    // With u[1] excluded by the predicate, the range from u[0] to u[4] comes out as u0, u2, u3,
    // u4.
    const auto allButU1 = [&](const QUuid& id) { return id != u[1]; };
    s.toggle(u[0], false, u, allButU1);
    s.toggle(u[4], true, u, allButU1);
    ValidationLine::check(is({u[0], u[2], u[3], u[4]}), QStringLiteral("range skips incompatible"));
    // Over the reversed list, the range from u[4] to u[2] still comes out as u4, u3, u2, following
    // the travel from anchor to target.
    const std::vector<QUuid> reversed(u.rbegin(), u.rend());
    s = {};
    s.toggle(u[4], false, reversed, all);
    s.toggle(u[2], true, reversed, all);
    ValidationLine::check(is({u[4], u[3], u[2]}), QStringLiteral("oldest-first range follows travel"));
}

void composition(Catalogue& c)
{
    // Each separator, the empty one included, must appear verbatim between the two texts, and the
    // "## " must stay literal text rather than become Markdown formatting.
    for (const QString& separator : {QString(), QStringLiteral("\n"), QStringLiteral(" "), QStringLiteral("\n\n")}) {
        const std::vector<Payload> payloads = composeOrFail({c.textA, c.textB}, separator);
        const Payload& result = payloads.front();
        ValidationLine::check(result.text() == QStringLiteral("## Literal markdown") + separator + QStringLiteral("B"),
                              QStringLiteral("separator ") + quoted(separator) + QStringLiteral(", literal Markdown"));
        ValidationLine::check(result.data(Type::rtfd).has_value(), QStringLiteral("rich representation"));
    }
    // With an image between the texts, the plain text shows the image as "[Image]", the RTFD
    // carries it as one attachment and the HTML as a base64 PNG data URL, and no plain RTF is
    // offered.
    const std::vector<Payload> mixed = composeOrFail({c.textA, c.image, c.textB}, QStringLiteral("\n"));
    const Payload& result = mixed.front();
    const std::optional<RichText> rtfd = readRtfd(result);
    const std::optional<QByteArray> html = result.data(Type::html);
    if (!rtfd || !html)
        ValidationLine::fail(QStringLiteral("the mixed composition has no readable RTFD or no HTML"));
    ValidationLine::check(rtfd->attachmentCount() == 1, QStringLiteral("mixed stack retains embedded editable image"));
    ValidationLine::check(html->contains("data:image/png;base64,"), QStringLiteral("HTML includes portable embedded image"));
    ValidationLine::check(!result.data(Type::rtf), QStringLiteral("mixed stack avoids a lossy plain-RTF representation"));
    ValidationLine::check(result.text() == QStringLiteral("## Literal markdown\n[Image]\nB"), QStringLiteral("mixed plain fallback"));
}

void compatibility(Catalogue& c)
{
    ValidationLine::check(!c.file.isComposable(), QStringLiteral("file compatibility gating"));
    // compose must refuse a file clip; accepting it is fatal here rather than a plain failed
    // check.
    if (Composer::compose({c.textA, c.file}, QString()))
        ValidationLine::fatal(QStringLiteral("unsupported composition accepted"));
    ValidationLine::pass(QStringLiteral("unsupported composition fails"));
}

void pasteboardOutput(Catalogue& c)
{
    Store& s = c.store;
    // The store writes to the isolated pasteboard, and the text read back must match textA's
    // searchable text.
    ValidationLine::check(s.write(c.textA.payloads, c.pasteboard).has_value(), QStringLiteral("real pasteboard write"));
    ValidationLine::check(c.pasteboard->string(Type::string) == c.textA.searchableText(), QStringLiteral("pasteboard round trip"));
    // An empty payload list gives no value and must leave textA's text on the pasteboard.
    ValidationLine::check(!s.write({}, c.pasteboard).has_value(), QStringLiteral("empty write fails without clearing"));
    ValidationLine::check(c.pasteboard->string(Type::string) == c.textA.searchableText(),
                          QStringLiteral("failed write preserves previous pasteboard"));
}

void codingAndMetadata(Catalogue& c)
{
    // Default Preferences must survive an encode and decode round trip with Orchid as the theme.
    const std::optional<Preferences> prefs = ClipCoding::decodePreferences(ClipCoding::encodePreferences(Preferences()));
    ValidationLine::check(prefs && prefs->theme == Theme::Orchid, QStringLiteral("preferences coding"));

    const std::optional<QByteArray> bytes = c.image.payloads.front().imageData();
    const QImage decoded = bytes ? QImage::fromData(*bytes) : QImage();
    if (decoded.isNull())
        ValidationLine::fail(QStringLiteral("the image clip has no image data"));
    const QLocale locale;
    // The expected row text uses the current locale's number format, for example "30 × 20" for the
    // red TIFF, so the metadata must carry the decoded size.
    const QString dimensions = locale.toString(decoded.width()) + QStringLiteral(" \u00D7 ") + locale.toString(decoded.height());
    ValidationLine::check(c.image.metadata().contains(dimensions), QStringLiteral("image rows use real dimensions"));
}

void nativeObject(Catalogue& c)
{
    const QString nativeType = privateDomain + QStringLiteral(".native-object");
    // Bytes under a private type, with a plain-text fallback; the isolated pasteboard must hand
    // them back unchanged.
    const Payload native = payload({{nativeType, QByteArray("\x00\x01\xff", 3)}, {Type::string, "fallback"}});
    const bool written = c.store.write({native}, c.pasteboard).has_value();
    ValidationLine::check(written && c.pasteboard->data(nativeType) == QByteArray("\x00\x01\xff", 3),
                          QStringLiteral("individual copy preserves app-specific bytes"));
}

void richComposition(Catalogue& c)
{
    // The bold style of the RTF clip must survive into the RTFD at its first character.
    const std::vector<Payload> payloads = composeOrFail({c.bold, c.textB}, QStringLiteral(" "));
    const std::optional<RichText> rtfd = readRtfd(payloads.front());
    const std::optional<TextStyle> style = rtfd ? rtfd->styleAt(0) : std::nullopt;
    ValidationLine::check(style && style->bold, QStringLiteral("rich composition retains bold text"));

    // Run in both orders. With only the first clip toggled into the selection, the second must be
    // compatible, and the composed text must be the first text, a newline and the second text.
    for (const auto& pair : {std::pair{&c.urlClip, &c.textB}, std::pair{&c.textB, &c.urlClip}}) {
        Store& s = c.store;
        s.setClips({*pair.first, *pair.second});
        s.clearSelection();
        s.toggle(*pair.first, false);
        ValidationLine::check(s.isCompatible(*pair.second), QStringLiteral("URL/text compatibility in both directions"));
        const std::vector<Payload> combined = composeOrFail({*pair.first, *pair.second}, QStringLiteral("\n"));
        ValidationLine::check(combined.front().text()
                                  == pair.first->searchableText() + QLatin1Char('\n') + pair.second->searchableText(),
                              QStringLiteral("URL characters and order preserved"));
    }
}

void typeFidelity(Catalogue& c)
{
    // A clip holding only a URL still composes, and its searchable text is the URL itself.
    ValidationLine::check(c.webURL.isComposable() && c.webURL.searchableText() == fixtureURL,
                          QStringLiteral("web URL representation has usable text"));
    ValidationLine::check(!c.object.isComposable() && !c.file.isComposable(),
                          QStringLiteral("native object and file safeguards"));
}

void olderCompositions(Catalogue& c)
{
    // Each of legacy, recombined and the decoded composition must show two image parts.
    ValidationLine::check(imageParts(c.legacy) == 2, QStringLiteral("legacy rich composition beats single image fallback"));
    ValidationLine::check(imageParts(c.recombined) == 2,
                          QStringLiteral("recalling and combining legacy stack retains every image"));
    if (!c.decoded)
        ValidationLine::fail(QStringLiteral("the composed clip did not decode"));
    ValidationLine::check(imageParts(*c.decoded) == 2, QStringLiteral("two original images survive composition persistence"));

    // Loading the decoded composition must give text, not a single image. Exactly two runs must
    // carry attachments, and the plain string must equal composed's searchable text with each
    // "[Image]" replaced by the attachment character.
    const LoadedQuickLook loaded = LoadedQuickLook::load(*c.decoded, std::nullopt);
    const auto* text = std::get_if<LoadedQuickLook::Text>(&loaded.content);
    if (!text)
        ValidationLine::fatal(QStringLiteral("composition was treated as single image"));
    const std::vector<AttachmentRun> runs = text->text.attachmentRuns();
    const auto pictures = std::count_if(runs.begin(), runs.end(), [](const AttachmentRun& run) { return run.attachment.has_value(); });
    QString expected = c.composed.searchableText();
    expected.replace(QStringLiteral("[Image]"), QString(QChar(RichText::attachmentCharacter)));
    ValidationLine::check(pictures == 2 && text->text.plainString() == expected,
                          QStringLiteral("Quick Look retains every image and text segment"));
}

void reorder(Catalogue& c)
{
    Store& s = c.store;
    s.setClips({c.textA, c.textB, c.image});
    s.setSelection({{c.textA.id, c.textB.id, c.image.id}, std::nullopt});
    // Index 0 moves image to the front; index 3, the count of the three selected ids, moves it to
    // the end.
    s.moveSelection(c.image.id, 0);
    ValidationLine::check(s.selection().ids == std::vector<QUuid>{c.image.id, c.textA.id, c.textB.id},
                          QStringLiteral("reorder to beginning"));
    s.moveSelection(c.image.id, 3);
    ValidationLine::check(s.selection().ids == std::vector<QUuid>{c.textA.id, c.textB.id, c.image.id},
                          QStringLiteral("reorder to end"));
}

void purgeAndRetention(Catalogue& c)
{
    Store& s = c.store;

    // Focus, anchor and a thumbnail are all set on textB so purge has each of them to clean up;
    // both pasteboards' change counts are recorded to show that purge writes to neither.
    const QUuid b = c.textB.id;
    s.setFocus(b);
    OrderedSelection selection = s.selection();
    selection.anchor = b;
    s.setSelection(selection);
    s.setThumbnail(b, c.red);
    const qint64 isolatedCount = c.pasteboard->changeCount();
    const qint64 ownCount = s.pasteboard()->changeCount();
    s.purge(b);
    const auto& ids = s.selection().ids;
    ValidationLine::check(!s.focus() && !s.selection().anchor && !s.thumbnails().contains(b)
                              && std::find(ids.begin(), ids.end(), b) == ids.end(),
                          QStringLiteral("purge cleans focus anchor stack cache"));
    ValidationLine::check(c.pasteboard->changeCount() == isolatedCount && s.pasteboard()->changeCount() == ownCount
                              && !s.clip(b),
                          QStringLiteral("purge preserves clipboard and removes only target"));

    // After the purge the store holds textA and image. With the limit set to 1 the older textA is
    // evicted, leaving image, even with newest turned off.
    Preferences prefs = s.prefs();
    prefs.newest = false;
    s.setPrefs(prefs);
    s.setHistoryLimit(1);
    ValidationLine::check(s.clips().size() == 1 && s.clips().front().id == c.image.id,
                          QStringLiteral("retention evicts oldest independent of sort"));

    // Empty, zero, negative, non-numeric, just-above-a-million and overflowing texts must all be
    // rejected, while 1000 comes back as 1000.
    for (const char* text : {"", "0", "-1", "abc", "1000001", "999999999999999999999999"})
        ValidationLine::check(!Store::validLimit(QString::fromLatin1(text)), QStringLiteral("invalid retention value rejected"));
    ValidationLine::check(Store::validLimit(QStringLiteral("1000")) == 1000, QStringLiteral("valid retention value accepted"));
}

void recopyComposition(Catalogue& c)
{
    // Recopying the decoded composition must add a clip with both images and put CompositionType
    // data on the isolated pasteboard. This check runs from the callback handed to exportChecks,
    // whenever that calls it.
    c.recopyStore.recopy(*c.decoded);
    const std::deque<Clip>& clips = c.recopyStore.clips();
    ValidationLine::check(!clips.empty() && imageParts(clips.back()) == 2 && c.pasteboard->data(CompositionType).has_value(),
                          QStringLiteral("recopy preserves whole structured composition on private clipboard"));
}

void relaunchCoding(Catalogue& c)
{
    // The URL clip, its private metadata representation included, must come back with equal
    // payloads after encode and decode.
    const std::optional<Clip> decoded = ClipCoding::decodeClip(ClipCoding::encodeClip(c.urlClip));
    if (!decoded)
        ValidationLine::fail(QStringLiteral("the URL clip did not decode"));
    ValidationLine::check(decoded->payloads == c.urlClip.payloads, QStringLiteral("URL representations survive relaunch coding"));
}

}  // namespace

void run()
{
    // Reset before any check so the final line counts only this run's checks.
    ValidationLine::resetCount();
    Catalogue catalogue;
    stackSelection(catalogue);
    composition(catalogue);
    compatibility(catalogue);
    pasteboardOutput(catalogue);
    codingAndMetadata(catalogue);
    nativeObject(catalogue);
    richComposition(catalogue);
    typeFidelity(catalogue);
    olderCompositions(catalogue);
    reorder(catalogue);
    purgeAndRetention(catalogue);
    // exportChecks receives the image, textA, object and composed clips, the main store and the
    // recopy callback.
    exportChecks({catalogue.image, catalogue.textA, catalogue.object, catalogue.composed, catalogue.store,
                  [&catalogue] { recopyComposition(catalogue); }});
    relaunchCoding(catalogue);
    ValidationLine::plain(QString::number(ValidationLine::count()) + QStringLiteral(" checks passed"));
}

}  // namespace tz::SelfTests
