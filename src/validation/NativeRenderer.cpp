/*
 * Draws every interface view offscreen into PNG files and checks that doing so leaves the desktop
 * clipboard and the standard preferences as they were. renderMatrix builds a transient store on a
 * freshly named pasteboard, a temporary preferences suite holding the standard key binding, and
 * the fixture history. Matrix then walks themes, appearances, layouts and states, sending each
 * picture through draw, which counts planned and written images, and then through render, which
 * lays out, settles and paints one hidden host. Once the store is gone, the pasteboard and suite
 * are released and a snapshot taken beforehand is compared.
 */
#include "NativeRenderer.h"

#include "NativeRenderName.h"
#include "SelfTestFixtures.h"
#include "ValidationClock.h"
#include "ValidationLine.h"
#include "core/ClipCoding.h"
#include "core/Store.h"
#include "interface/HistoryListView.h"
#include "interface/HistoryRowDelegate.h"
#include "interface/MainView.h"
#include "interface/PreviewView.h"
#include "interface/StackView.h"
#include "interface/SystemAppearance.h"
#include "platform/Application.h"
#include "platform/Defaults.h"
#include "platform/KeyBinding.h"
#include "platform/LoginSetting.h"
#include "platform/Pasteboard.h"
#include "platform/ShortcutManager.h"
#include "platform/TypeIdentifier.h"
#include "settings/SettingsView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tz::NativeRenderer {
namespace {

// Source name given to every fixture clip.
const QString fixtureSource = QStringLiteral("Visual fixture");
// Milliseconds handed to the first ValidationClock::settle in render; the settles inside its
// drawing passes get zero.
constexpr int settleMs = 35;

// The prefix followed by a fresh upper-case UUID without braces, so two calls with the same
// prefix, as in renderMatrix, still give distinct pasteboard and suite names.
QString newName(const QString& prefix) { return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// A clip with one payload holding the single representation `type` with `bytes`.
Clip fixtureClip(const QString& type, const QByteArray& bytes)
{
    return SelfTestFixtures::clip({{type, bytes}}, fixtureSource);
}

// 256 × 128, a vertical gradient from (0.91, 0.73, 0.68) at the bottom to
// (0.16, 0.28, 0.31) at the top, as PNG.
QByteArray gradientPng()
{
    QImage image(256, 128, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The gradient line starts at the bottom edge (y = 128) and ends at y = 0, so stop 0 gives the
    // bottom colour and stop 1 the top one.
    QLinearGradient gradient(0, image.height(), 0, 0);
    gradient.setColorAt(0, QColor::fromRgbF(0.91f, 0.73f, 0.68f));
    gradient.setColorAt(1, QColor::fromRgbF(0.16f, 0.28f, 0.31f));
    // The temporary QPainter is destroyed at the end of this statement, so painting has ended
    // before the resolution is set and the image encoded.
    QPainter(&image).fillRect(image.rect(), gradient);
    // A bitmap's own resolution, 72 dpi, as the encoder stores it.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    // encode fails the run when no PNG writer is available.
    return SelfTestFixtures::encode(image, "png");
}

// The history of the renders, oldest first: ABC, DEF, GHI, the image, JKL;
// and the file clip, kept aside.
struct Fixtures {
    // Clips in the order handed to the store: four texts, with the image inserted fourth.
    std::vector<Clip> history;
    // Added to the store only while previews runs, then removed again by id.
    Clip file;
    // The image clip's id, kept so previews can focus it.
    QUuid image;
};

Fixtures makeFixtures()
{
    Fixtures fixtures;
    for (const char* text : {"ABC", "DEF", "GHI", "JKL"})
        fixtures.history.push_back(fixtureClip(Type::string, QByteArray(text)));
    const Clip image = fixtureClip(Type::png, gradientPng());
    fixtures.image = image.id;
    // begin() + 3 puts the image after GHI and before JKL, giving the order stated above.
    fixtures.history.insert(fixtures.history.begin() + 3, image);
    // README.md in the current directory, turned into a fully encoded file URL;
    // QUrl::fromLocalFile does not check that the file exists.
    const QUrl readme = QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("README.md")));
    fixtures.file = fixtureClip(Type::fileURL, readme.toString(QUrl::FullyEncoded).toUtf8());
    return fixtures;
}

// A known baseline of preferences, set before any image, so the matrix only has to change theme,
// appearance and previewRight.
void startPreferences(Store& store)
{
    Preferences prefs;
    prefs.previews = true;
    prefs.previewRight = true;
    prefs.newest = true;
    prefs.theme = defaultTheme;
    prefs.appearance = Appearance::System;
    prefs.icon = QStringLiteral("feather");
    prefs.filled = false;
    prefs.paused = false;
    prefs.separator = QString();
    store.setPrefs(prefs);
}

// What the mode promises to leave alone: the desktop clipboard and the standard preferences.
struct Untouched {
    qint64 generalChanges = 0;
    QByteArray standardPreferences;
    bool standardExists = false;

    // Reads the general pasteboard's change count and the standard preferences file. Existence is
    // recorded apart from the bytes because a missing file and an unopenable or empty one all
    // leave the bytes empty.
    static Untouched now()
    {
        const QString path = Defaults::standard()->filePath();
        QFile file(path);
        Untouched state;
        state.generalChanges = Pasteboard::general()->changeCount();
        state.standardExists = file.exists();
        if (file.open(QIODevice::ReadOnly))
            state.standardPreferences = file.readAll();
        return state;
    }
    // The defaulted comparison covers all three fields, so a clipboard change or any change to the
    // file's presence or contents makes two snapshots differ.
    bool operator==(const Untouched&) const = default;
};

// The loops over themes, appearances, layouts and states.
class Matrix {
public:
    // The views, store, shortcut manager and login setting are kept by reference and must outlive
    // the matrix; renderMatrix creates them all in the same block as the matrix.
    Matrix(const Views& views, const QString& folder, Store& store, ShortcutManager& shortcut, LoginSetting& login,
           Fixtures fixtures)
        : m_views(views)
        , m_folder(folder)
        , m_store(store)
        , m_shortcut(shortcut)
        , m_login(login)
        , m_fixtures(std::move(fixtures))
    {
    }

    // Eight combinations (four themes by two appearances). With every family present, each
    // combination gives 22 images, 176 in all, as traced in combination.
    void renderAll()
    {
        for (const QString& theme : themes)
            for (const QString& appearance : appearances)
                combination(theme, appearance);
    }

    int written() const { return m_written; }
    int planned() const { return m_planned; }

private:
    // Each layout gives 8 images: state 0 draws main, 1 adds preview, 2 adds stack and 3 adds both
    // (1 + 2 + 2 + 3). Two layouts make 16, and the two previews and four settings tabs bring the
    // total to 22. Theme and appearance are stored first, and each layout change re-reads the
    // preferences so the new theme stays.
    void combination(const QString& theme, const QString& appearance)
    {
        Preferences prefs = m_store.prefs();
        prefs.theme = ClipCoding::themeNamed(theme);
        prefs.appearance = ClipCoding::appearanceNamed(appearance);
        m_store.setPrefs(prefs);
        for (const bool previewRight : {true, false}) {
            // Reading back from the store keeps whatever setPrefs stored rather than the local
            // copy.
            prefs = m_store.prefs();
            prefs.previewRight = previewRight;
            m_store.setPrefs(prefs);
            for (int n = 0; n < 4; ++n)
                state(theme, appearance, previewRight, n);
        }
        previews(theme, appearance);
        for (const QString& tab : settingsTabs) {
            // Left empty when no settings factory is given, so draw skips the tab without counting
            // it.
            std::function<QWidget*(Store&)> make;
            if (m_views.settings)
                make = [&](Store& store) { return m_views.settings(store, m_shortcut, m_login, tab); };
            draw(make, settingsSize, appearance,
                 NativeRenderName::combination(theme, appearance, QStringLiteral("settings-") + tab));
        }
    }

    // n is treated as two bits. Odd n focuses the first listed clip, which brings up the preview,
    // and n of 2 or 3 selects the first two clips, which brings up the stack. For n = 3 both
    // happen, so main, stack and preview are all drawn.
    void state(const QString& theme, const QString& appearance, bool previewRight, int n)
    {
        const std::deque<Clip>& clips = m_store.clips();
        m_store.setQuery(QString());
        // deque::at throws when the store holds fewer clips than the index; the five fixtures
        // cover both indexes used here.
        m_store.setFocus(n % 2 == 1 ? std::optional<QUuid>(clips.at(0).id) : std::nullopt);
        OrderedSelection selection = m_store.selection();  // the anchor stays
        selection.ids = n >= 2 ? std::vector<QUuid>{clips.at(0).id, clips.at(1).id} : std::vector<QUuid>{};
        m_store.setSelection(selection);
        const auto name = [&](const char* view) {
            return NativeRenderName::state(theme, appearance, previewRight, n, QLatin1String(view));
        };
        draw(m_views.main, mainSize, appearance, name("main"));
        if (n >= 2)
            draw(m_views.stack, shelfSize, appearance, name("stack"));
        if (n % 2 == 1)
            draw(m_views.preview, shelfSize, appearance, name("preview"));
    }

    // The image and file previews; the file clip is in the history only meanwhile.
    void previews(const QString& theme, const QString& appearance)
    {
        // The file clip is appended to a copy of the current history, so it sits last while the
        // two previews are drawn.
        std::vector<Clip> clips(m_store.clips().begin(), m_store.clips().end());
        clips.push_back(m_fixtures.file);
        m_store.setClips(std::move(clips));
        m_store.setFocus(m_fixtures.image);
        draw(m_views.preview, shelfSize, appearance,
             NativeRenderName::combination(theme, appearance, QStringLiteral("image-preview")));
        m_store.setFocus(m_fixtures.file.id);
        draw(m_views.preview, shelfSize, appearance,
             NativeRenderName::combination(theme, appearance, QStringLiteral("file-preview")));
        // `clips` was moved from by the earlier setClips. assign refills it from the store's
        // current list before the file clip is removed by id, which leaves the history as it was
        // for the next combination.
        clips.assign(m_store.clips().begin(), m_store.clips().end());
        std::erase_if(clips, [&](const Clip& clip) { return clip.id == m_fixtures.file.id; });
        m_store.setClips(std::move(clips));
    }

    // Planned is counted before rendering, so a failed write shows up as written falling short of
    // planned. The widget made here is handed to render, which takes it over.
    void draw(const std::function<QWidget*(Store&)>& make, QSize size, const QString& appearance, const QString& name)
    {
        if (!make)
            return;  // a family left out (the tests draw one at a time)
        ++m_planned;
        if (render(make(m_store), size, appearance, QDir(m_folder).filePath(name), m_store))
            ++m_written;
    }

    const Views& m_views;
    QString m_folder;
    Store& m_store;
    ShortcutManager& m_shortcut;
    LoginSetting& m_login;
    Fixtures m_fixtures;
    int m_written = 0;
    int m_planned = 0;
};

// The production views. Relative dates are read at a fixed time (the newest
// clip's), so the images do not change from run to run.
Views productionViews()
{
    Views views;
    // The row delegate's clock is pinned to the newest clip date in the store when the view is
    // built, starting from 0, so relative dates come out the same in every run.
    views.main = [](Store& store) {
        auto* view = new MainView(&store);
        ReferenceTime newest = 0;
        for (const Clip& clip : store.clips())
            newest = std::max(newest, clip.date);
        view->list()->rowDelegate()->setClock([newest] { return newest; });
        return view;
    };
    views.stack = [](Store& store) { return new StackView(&store); };
    views.preview = [](Store& store) { return new PreviewView(&store); };
    views.settings = [](Store& store, ShortcutManager& shortcut, LoginSetting& login, const QString& tab) {
        return new SettingsView(&store, &shortcut, &login, tab);
    };
    return views;
}

// Delivers posted events first, then activates the host's layout and every layout nested under it,
// so sizes are computed without the host being shown.
void layOut(QWidget& host)
{
    QCoreApplication::sendPostedEvents();
    host.layout()->activate();
    for (QLayout* layout : host.findChildren<QLayout*>())
        layout->activate();
}

struct Result {
    int written = 0;
    int planned = 0;
};

// The inner block holds the store, suite, shortcut manager and login setting, so all are destroyed
// before the pasteboard is released, the suite removed and the second snapshot taken.
Result renderMatrix(const Views& views, const QString& folder)
{
    const QString pasteboardName = newName(QStringLiteral("Tezmorin.Renderer."));
    const QString suiteName = newName(QStringLiteral("Tezmorin.Renderer."));
    // Taken before the store exists, so anything the run does to the clipboard or the standard
    // file shows up in the comparison.
    const Untouched before = Untouched::now();
    Result result;
    QString suitePath;
    {
        // The store reads the standard preferences but is given the named pasteboard rather than
        // the general one.
        Store store(Store::Mode::Transient, Pasteboard::withName(pasteboardName), Defaults::standard(), std::nullopt);
        startPreferences(store);
        Fixtures fixtures = makeFixtures();
        store.setClips(fixtures.history);
        const std::shared_ptr<Defaults> suite = Defaults::suite(suiteName);
        if (!suite)
            ValidationLine::fail(QStringLiteral("render validation could not make its preferences suite"));
        // Kept outside the block so the suite file's absence can be checked after removal.
        suitePath = suite->filePath();
        // The standard key binding is written into the suite before the shortcut manager is built
        // over it.
        suite->setData(QStringLiteral("shortcut"), KeyBinding::standard().record());
        // The settings pages show this manager's binding; it registers nothing.
        ShortcutManager shortcut(suite, false);
        // The login item as it is: the pages only read it.
        LoginSetting login;
        Matrix matrix(views, folder, store, shortcut, login, std::move(fixtures));
        matrix.renderAll();
        // Copied out while the matrix still exists.
        result = {matrix.written(), matrix.planned()};
    }
    Pasteboard::releaseGlobally(pasteboardName);
    Defaults::removeSuite(suiteName);
    // render sets an appearance override for each picture; clearing it hands appearance back to
    // the system.
    SystemAppearance::instance().setOverride(std::nullopt);
    if (!(Untouched::now() == before))
        ValidationLine::fail(QStringLiteral("render validation changed the clipboard or the standard preferences"));
    // An empty path, meaning no suite file was known, skips this check.
    if (!suitePath.isEmpty() && QFile::exists(suitePath))
        ValidationLine::fail(QStringLiteral("render validation left its preferences suite behind"));
    return result;
}

}  // namespace

// The view joins the host's layout and so becomes its child; both are destroyed when host goes out
// of scope at return. The host is never shown: it is laid out and painted offscreen.
bool render(QWidget* view, QSize size, const QString& mode, const QString& path, Store& store)
{
    // Any mode other than "dark", such as "light", sets the override to false.
    SystemAppearance::instance().setOverride(mode == QLatin1String("dark"));
    QWidget host(nullptr, Qt::FramelessWindowHint);
    host.setAttribute(Qt::WA_TranslucentBackground);
    host.setFixedSize(size);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    layOut(host);
    // The store settles for settleMs, then the layout is redone so that anything changed during
    // the settle is sized.
    ValidationClock::settle(settleMs, {&store});
    layOut(host);

    // Premultiplied ARGB. It is filled transparent at the start of each pass so the first drawing
    // leaves nothing behind in the second.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Drawing brings rows into view, which asks for their thumbnails; the final
    // drawing comes after those have been made.
    for (int pass = 0; pass < 2; ++pass) {
        ValidationClock::settle(0, {&store});
        // The previews decode and read files on the thread pool.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        layOut(host);
        // Either condition failing ends the run, since the mode may draw only into hidden windows
        // of an inactive application.
        if (host.isVisible() || view->isVisible())
            ValidationLine::fail(QStringLiteral("a render window became visible"));
        if (Application::isActive())
            ValidationLine::fail(QStringLiteral("the application became active while rendering"));
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground paints the widgets but no window background,
        // so uncovered areas stay transparent in the PNG.
        host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    // Only the second pass's image is written; the result is false when the writer cannot create
    // or encode the file.
    return QImageWriter(path, "png").write(image);
}

// The variant for given views: it skips the activation policy check and the comparison of written
// with planned, and returns only the written count.
int run(const Views& views, const QString& folder) { return renderMatrix(views, folder).written; }

void run()
{
    // Checked before anything is drawn.
    if (Application::activationPolicy() != ActivationPolicy::Prohibited)
        ValidationLine::fail(QStringLiteral("render validation needs the prohibited activation policy"));
    // Relative to the current directory, the same base makeFixtures uses for README.md.
    const QString folder = QDir::current().filePath(QStringLiteral("docs/validation/native"));
    QDir().mkpath(folder);
    const Result result = renderMatrix(productionViews(), folder);
    if (Application::isActive())
        ValidationLine::fail(QStringLiteral("the application became active during render validation"));
    // One failed write out of a full matrix, for example, gives "175 of 176" and fails the run.
    if (result.written != result.planned)
        ValidationLine::fail(
            QStringLiteral("%1 of %2 native view renders were written").arg(result.written).arg(result.planned));
    ValidationLine::pass(QStringLiteral("%1 native view renders, prohibited activation policy, every window hidden, "
                                        "isolated pasteboard/preferences, no shortcut registration")
                             .arg(result.written));
}

}  // namespace tz::NativeRenderer
