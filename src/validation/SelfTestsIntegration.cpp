/*
 * Runs the integration checks against live stores that share a uniquely named pasteboard, after
 * shortcut checks that need no store. An Integration value holds two transient stores (writer puts
 * content on the pasteboard, capture samples it), the fixture clips, and a unique history path and
 * settings suite from which fresh persistent stores are made to test reloading. The checks run in
 * a fixed sequence, and each builds on the clips, selection and preferences the previous one left
 * behind, so their order matters. After the persistence checks the folder and suite are removed;
 * benchmarks then time search, selection and a large-image composition, and the pasteboard is
 * released at the end.
 */
#include "SelfTests.h"

#include "SelfTestFixtures.h"
#include "ValidationClock.h"
#include "ValidationLine.h"
#include "core/ClipCoding.h"
#include "core/Store.h"
#include "platform/Application.h"
#include "platform/Defaults.h"
#include "platform/KeyBinding.h"
#include "platform/KeyEvent.h"
#include "platform/Pasteboard.h"
#include "platform/Paths.h"
#include "platform/TypeIdentifier.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>

#include <sys/stat.h>

namespace tz::SelfTests {
namespace {

using namespace SelfTestFixtures;
using ValidationClock::settle;

// Upper-case UUID without braces, used to make every pasteboard, folder, suite and fixture name
// unique to this run.
QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// A duration as a decimal number of seconds followed by " seconds".
QString seconds(qint64 nanoseconds) { return QString::number(double(nanoseconds) / 1e9, 'f', 6) + QStringLiteral(" seconds"); }

bool holdsOne(const Store& store, const QString& text)
{
    // True only when the store holds exactly one clip and that clip's searchable text matches.
    return store.clips().size() == 1 && store.clips().front().searchableText() == text;
}

struct Integration {
    // Both transient stores share this pasteboard, so whatever writer puts there is what capture
    // samples, and no other pasteboard is touched.
    std::shared_ptr<Pasteboard> pasteboard = Pasteboard::withName(QStringLiteral("Tezmorin.IsolatedCapture.") + newUuid());
    Store capture{Store::Mode::Transient, pasteboard, Defaults::standard()};
    Store writer{Store::Mode::Transient, pasteboard, Defaults::standard()};
    Clip captureFixture = clip({{Type::string, (QStringLiteral("Tezmorin capture test ") + newUuid()).toUtf8()}},
                               QStringLiteral("Test"));
    Clip second = clip({{Type::string, "second"}}, QStringLiteral("Test"));
    Clip fileFixture = clip({{Type::fileURL, "file:///tmp/tezmorin-test"}}, QStringLiteral("Test"));
    Clip retention = clip({{Type::string, "retention capture"}}, QStringLiteral("Fixture"));

    QString folder = QDir(Paths::temporaryFolder()).filePath(QStringLiteral("Tezmorin-Validation-") + newUuid());
    QString historyPath = folder + QStringLiteral("/history.json");
    QString suiteName = QStringLiteral("Tezmorin.Persistence.") + newUuid();
    std::shared_ptr<Defaults> suite = Defaults::suite(suiteName);

    // Each call builds a new persistent store on the same history file and suite, so a later
    // instance sees what an earlier one saved.
    std::unique_ptr<Store> persistent() { return std::make_unique<Store>(Store::Mode::Persistent, pasteboard, suite, historyPath); }
};

// Key-down events as a keyboard delivers them: modifier flags, key code, characters.
void shortcutEvents()
{
    // Builds a KeyEvent and converts it; an empty result means the combination is refused.
    const auto binding = [](uint32_t flags, uint16_t keyCode, const char* characters) {
        return KeyBinding::from(KeyEvent{flags, keyCode, QString::fromLatin1(characters), false});
    };
    ValidationLine::check(!binding(KeyEvent::command, 12, "q"), QStringLiteral("reserved Cmd-Q rejected"));
    ValidationLine::check(!binding(0, 9, "v"), QStringLiteral("unmodified key rejected"));
    ValidationLine::check(binding(KeyEvent::command | KeyEvent::option, 9, "v") == KeyBinding{9, 0x900, QStringLiteral("V")},
                          QStringLiteral("supported key event becomes macOS shortcut"));
}

void isolatedCapture(Integration& t)
{
    ValidationLine::check(t.writer.write(t.captureFixture.payloads).has_value(), QStringLiteral("isolated pasteboard test write"));
    t.capture.capture();
    // settle gives the capture store's background work the stated milliseconds before the clips
    // are read.
    settle(200, {&t.capture});
    ValidationLine::check(holdsOne(t.capture, t.captureFixture.searchableText()), QStringLiteral("isolated pasteboard capture"));
    // A second capture with nothing new written must not add a clip.
    t.capture.capture();
    settle(80, {&t.capture});
    ValidationLine::check(t.capture.clips().size() == 1, QStringLiteral("unchanged pasteboard not duplicated"));

    // The store's re-copy of its own clip followed by one capture must leave exactly two clips,
    // not three.
    t.capture.recopy(t.capture.clips().front());
    t.capture.capture();
    settle(80, {&t.capture});
    ValidationLine::check(t.capture.clips().size() == 2, QStringLiteral("self re-copy adds exactly one entry"));
}

void stackCopy(Integration& t)
{
    Store& store = t.capture;
    // The store holds two clips before this append and three after it; the stack copy plus a
    // capture must bring it to four.
    store.append(t.second);
    // Selection order puts second before the earlier fixture, so with a newline separator the
    // pasteboard must read "second", a newline, then the fixture text.
    store.setSelection({{t.second.id, store.clips().front().id}, std::nullopt});
    Preferences prefs = store.prefs();
    prefs.separator = QStringLiteral("\n");
    store.setPrefs(prefs);
    store.copyStack();
    settle(200, {&store});
    store.capture();
    settle(80, {&store});
    ValidationLine::check(store.clips().size() == 4 && store.selection().ids.empty(),
                          QStringLiteral("stack writes once and clears after success"));
    ValidationLine::check(t.pasteboard->string(Type::string)
                              == QStringLiteral("second\n") + t.captureFixture.searchableText(),
                          QStringLiteral("stack copy uses selection order"));
}

void failedComposition(Integration& t)
{
    Store& store = t.capture;
    store.append(t.fileFixture);
    // A text clip selected with a file-URL clip cannot be composed; the selection must survive
    // unchanged and a message must be set.
    store.setSelection({{t.second.id, t.fileFixture.id}, std::nullopt});
    const std::vector<QUuid> kept = store.selection().ids;
    store.copyStack();
    settle(200, {&store});
    ValidationLine::check(store.selection().ids == kept && !store.message().isEmpty(),
                          QStringLiteral("composition failure preserves selected items"));
    // After the selection is cleared, both clips must be compatible again.
    store.clearSelection();
    const Clip* file = store.clip(t.fileFixture.id);
    const Clip* second = store.clip(t.second.id);
    ValidationLine::check(file && second && store.isCompatible(*file) && store.isCompatible(*second),
                          QStringLiteral("clearing restores compatibility"));
}

std::unique_ptr<Store> persistence(Integration& t)
{
    // The persistent stores read and write this isolated suite, so it has to exist before any of
    // them is made.
    if (!t.suite)
        ValidationLine::fail(QStringLiteral("the persistence settings suite could not be created"));
    auto store1 = t.persistent();
    Preferences prefs = store1->prefs();
    // Two successive setPrefs calls change different fields; the reload must show both, so the
    // later save has to keep the earlier change.
    prefs.theme = Theme::Glass;
    store1->setPrefs(prefs);
    prefs.previewRight = false;
    store1->setPrefs(prefs);
    store1->append(t.second);
    settle(150, {store1.get()});

    // A second instance on the same file and suite must read what store1 saved.
    auto store2 = t.persistent();
    settle(150, {store2.get()});
    ValidationLine::check(store2->prefs().theme == Theme::Glass && !store2->prefs().previewRight,
                          QStringLiteral("isolated settings persist across store instances"));
    ValidationLine::check(store2->clips() == std::deque<Clip>{t.second}, QStringLiteral("history persists and reloads payloads"));
    struct stat info {};
    if (::stat(QFile::encodeName(t.historyPath).constData(), &info) != 0)
        ValidationLine::fail(QStringLiteral("the history file's attributes could not be read"));
    // Masking with 07777 drops the file-type bits; the remaining permission bits must be exactly
    // 0600, meaning owner read and write only.
    ValidationLine::check((info.st_mode & 07777) == 0600, QStringLiteral("history file owner-only permissions"));
    ValidationLine::check(store2->historyLimit() == 50, QStringLiteral("new settings default is user-approved 50"));

    // The clip purged here is both selected and focused at the moment of the purge.
    store2->setClips({t.captureFixture, t.second});
    store2->setSelection({{t.captureFixture.id, t.second.id}, std::nullopt});
    store2->setFocus(t.captureFixture.id);
    store2->purge(t.captureFixture.id);
    settle(150, {store2.get()});
    auto store3 = t.persistent();
    settle(150, {store3.get()});
    ValidationLine::check(store3->clips() == std::deque<Clip>{t.second},
                          QStringLiteral("manual purge removes payload from persisted history"));

    // store1 still holds only second; capturing while the change count stays the same must not
    // bring back any content.
    const qint64 count = t.pasteboard->changeCount();
    store1->capture();
    settle(100, {store1.get()});
    ValidationLine::check(store1->clips() == std::deque<Clip>{t.second} && t.pasteboard->changeCount() == count,
                          QStringLiteral("unchanged clipboard is not re-ingested after purge"));
    // The older instance is handed on so retentionAndErase keeps using it.
    return store1;
}

void retentionAndErase(Integration& t, Store& store1)
{
    // With a limit of 1, every later insertion pushes out the previous clip.
    store1.setHistoryLimit(1);
    store1.append(t.captureFixture);
    settle(150, {&store1});
    auto store4 = t.persistent();
    settle(150, {store4.get()});
    ValidationLine::check(store4->historyLimit() == 1 && store4->clips().size() == 1,
                          QStringLiteral("retention reduction and maximum persist across reload"));

    // After the recopy, the one clip left must be the recopied one, whose source is Tezmorin.
    store1.recopy(t.second);
    ValidationLine::check(store1.clips().size() == 1 && store1.clips().front().source() == QLatin1String("Tezmorin"),
                          QStringLiteral("recopy enforces retention"));
    store1.setSelection({{store1.clips().front().id}, std::nullopt});
    // Copying a one-clip stack must leave a single clip of kind Stack.
    store1.copyStack();
    settle(150, {&store1});
    ValidationLine::check(store1.clips().size() == 1 && store1.clips().front().kind() == QLatin1String("Stack"),
                          QStringLiteral("stack copy enforces retention"));

    t.writer.write(t.retention.payloads);
    store1.capture();
    settle(150, {&store1});
    ValidationLine::check(holdsOne(store1, t.retention.searchableText()), QStringLiteral("capture enforces retention"));

    const QUuid id = store1.clips().front().id;
    store1.setSelection({{id}, id});
    store1.setFocus(id);
    // Selection, anchor, focus and a cached thumbnail are all set, so erase has each of them to
    // clear.
    store1.setThumbnail(id, QImage(1, 1, QImage::Format_ARGB32));
    // The change count is recorded to show that erase leaves the pasteboard alone.
    const qint64 count = t.pasteboard->changeCount();
    store1.erase();
    ValidationLine::check(store1.clips().empty() && store1.selection().ids.empty() && !store1.selection().anchor
                              && !store1.focus() && store1.thumbnails().isEmpty(),
                          QStringLiteral("purge all clears records stack anchor focus and cache"));
    ValidationLine::check(t.pasteboard->changeCount() == count && !store1.prefs().paused,
                          QStringLiteral("purge all preserves clipboard and capture preference"));
    // The pasteboard is unchanged since the erase, so capture must not refill the history.
    store1.capture();
    settle(100, {&store1});
    ValidationLine::check(store1.clips().empty(), QStringLiteral("purge all does not re-ingest unchanged clipboard"));
    // A further settle before reading the file lets pending saves finish.
    settle(150, {&store1});
    QFile file(t.historyPath);
    if (!file.open(QIODevice::ReadOnly))
        ValidationLine::fail(QStringLiteral("the history file could not be read: ") + file.errorString());
    // The file must still decode and hold an empty list, rather than be missing or unreadable.
    const std::optional<std::vector<Clip>> saved = ClipCoding::decodeClips(file.readAll());
    if (!saved)
        ValidationLine::fail(QStringLiteral("the history file did not decode"));
    ValidationLine::check(saved->empty(), QStringLiteral("erase persists empty history"));
    auto store5 = t.persistent();
    settle(150, {store5.get()});
    ValidationLine::check(store5->clips().empty(), QStringLiteral("purge all survives history reload"));
    // A genuinely new write after the erase must still be captured.
    t.writer.write(t.second.payloads);
    store1.capture();
    settle(150, {&store1});
    ValidationLine::check(holdsOne(store1, t.second.searchableText()),
                          QStringLiteral("new clipboard changes capture normally after purge all"));
}

void searchBenchmark(Integration& t)
{
    Store& store = t.capture;
    // This timer covers building 10,000 clips, loading them and one search.
    QElapsedTimer construction;
    construction.start();
    std::vector<Clip> clips;
    clips.reserve(10000);
    for (int i = 0; i < 10000; ++i)
        clips.push_back(clip({{Type::string, "clip " + QByteArray::number(i)}}, QStringLiteral("Benchmark")));
    store.setClips(std::move(clips));
    // "clip 9999" matches only the last clip, since no other label from clip 0 to clip 9998
    // contains it.
    store.setQuery(QStringLiteral("clip 9999"));
    ValidationLine::check(store.visible().size() == 1, QStringLiteral("search 10,000 clips"));
    // The query and selection are reset so the timed toggle starts from an empty selection.
    store.setQuery(QString());
    store.clearSelection();
    QElapsedTimer selection;
    selection.start();
    const Clip first = store.clips().front();
    // Times a single toggle of the first clip; the selection must then hold just that clip's id.
    store.toggle(first, false);
    const qint64 toggleNs = selection.nsecsElapsed();
    ValidationLine::check(store.selection().ids == std::vector<QUuid>{first.id}, QStringLiteral("selection with 10,000 clips"));
    ValidationLine::info(QStringLiteral("MEASURE: 10k history construction/search ") + seconds(construction.nsecsElapsed())
                         + QStringLiteral("; one selection ") + seconds(toggleNs));
}

QByteArray gradientPng()
{
    // A 4000×2000 image makes the composition take long enough to observe while it is running.
    QImage image(4000, 2000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(QPointF(0, 2000), QPointF(2000, 0));  // 45 degrees
    gradient.setColorAt(0, QColor(0xAF, 0x52, 0xDE));                // purple
    gradient.setColorAt(1, QColor(0x00, 0x7A, 0xFF));                // blue
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return encode(image, "png");
}

void largeImage(Integration& t)
{
    Store& store = t.capture;
    const Clip image = clip({{Type::png, gradientPng()}}, QStringLiteral("Benchmark"));
    // The capture store is replaced by a text clip and the large image, both selected, so
    // copyStack composes a rich document.
    store.setClips({t.second, image});
    store.setSelection({{t.second.id, image.id}, std::nullopt});
    QElapsedTimer elapsed;
    elapsed.start();
    store.copyStack();
    int ticks = 0;
    // Polls every 10 ms for at most 8 seconds; each pass adds a tick, so ticks counts how often
    // this thread ran while the copy was in progress.
    while (store.isCopying() && elapsed.elapsed() < 8000) {
        ValidationClock::sleepMs(10);
        ++ticks;
    }
    // The composed result must appear on the pasteboard as rtfd data, with the selection cleared.
    ValidationLine::check(!store.isCopying() && store.selection().ids.empty() && t.pasteboard->data(Type::rtfd).has_value(),
                          QStringLiteral("4000×2000 image stack composes in background"));
    // At least one tick means copyStack returned before the composition finished.
    ValidationLine::check(ticks > 0, QStringLiteral("main actor continues scheduling during large composition"));
    ValidationLine::info(QStringLiteral("MEASURE: large-image composition ") + seconds(elapsed.nsecsElapsed())
                         + QStringLiteral("; main-actor timer yields ") + QString::number(ticks));
}

void rapidCapture(Integration& t)
{
    Store& store = t.capture;
    store.setClips({});
    store.clearSelection();
    // Each of ten distinct strings is written and then captured after a short settle, so every
    // sample sees a new change.
    for (int n = 0; n < 10; ++n) {
        t.writer.write({payload({{Type::string, "rapid " + QByteArray::number(n)}})});
        store.capture();
        settle(25, {&store});
    }
    // Ten clips with "rapid 9" last means no sample was lost, duplicated or reordered.
    ValidationLine::check(store.clips().size() == 10 && store.clips().back().searchableText() == QLatin1String("rapid 9"),
                          QStringLiteral("serial rapid capture retains sampled order without duplicates"));
}

}  // namespace

void integration()
{
    // The count restarts so that the final line reports only the integration checks.
    ValidationLine::resetCount();
    shortcutEvents();
    Integration t;
    isolatedCapture(t);
    stackCopy(t);
    failedComposition(t);
    {
        // store1 lives only inside this block, so it is destroyed before its history folder and
        // suite are removed.
        std::unique_ptr<Store> store1 = persistence(t);
        retentionAndErase(t, *store1);
    }
    QDir(t.folder).removeRecursively();
    Defaults::removeSuite(t.suiteName);
    // The remaining checks use only the transient capture store.
    searchBenchmark(t);
    largeImage(t);
    rapidCapture(t);

    // The runs must leave the application prohibited from activation and inactive.
    ValidationLine::check(Application::activationPolicy() == ActivationPolicy::Prohibited && !Application::isActive(),
                          QStringLiteral("background checks never activate application"));
    ValidationLine::plain(QString::number(ValidationLine::count()) + QStringLiteral(" integration checks passed"));
    // Releases the uniquely named pasteboard made for this run.
    Pasteboard::releaseGlobally(t.pasteboard->name());
}

}  // namespace tz::SelfTests
